# The desktop application's targets (only with TALLYBOX_GUI).
#
# tallybox_ui: one static library of every window file of the engine
# folders (*_dialog.cpp, *_window.cpp, which the engine targets leave out)
# plus the Qt-only sources of the shell that are not windows. Those live in
# shell/ui/, a folder the engine glob of shell/ does not descend into.
# desktop/main/main.cpp is the program's main and goes into tallybox alone;
# shell/ui/*_main.cpp are the mains of build tools.
# The .ui templates are found in resources/ by AUTOUIC; bitmaps, icons, the
# menu and the accelerator table are compiled in as Qt resources under
# ":/" with their names in resources/.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Network)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/resources)

set(ui_sources)
foreach(folder platform shell compression savesets backup restore inspect procedures settings)
  file(GLOB window_files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*_dialog.cpp
       ${PROJECT_SOURCE_DIR}/${folder}/*_window.cpp
       ${PROJECT_SOURCE_DIR}/${folder}/*_dialog.h
       ${PROJECT_SOURCE_DIR}/${folder}/*_window.h)
  list(APPEND ui_sources ${window_files})
endforeach()
file(GLOB shell_ui_files CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/shell/ui/*.cpp ${PROJECT_SOURCE_DIR}/shell/ui/*.h
     ${PROJECT_SOURCE_DIR}/desktop/*/*.cpp ${PROJECT_SOURCE_DIR}/desktop/*/*.h)
list(REMOVE_ITEM shell_ui_files ${PROJECT_SOURCE_DIR}/desktop/main/main.cpp
     ${PROJECT_SOURCE_DIR}/desktop/main/render_icons_main.cpp)
list(APPEND ui_sources ${shell_ui_files})
file(GLOB ui_templates CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.ui
     ${PROJECT_SOURCE_DIR}/desktop/*/*.ui)

add_library(tallybox_ui STATIC ${ui_sources} ${ui_templates})

# Ninja learns that a source includes a generated ui_*.h only after that
# header was made, so a changed .ui would need a second build before its
# users are compiled again. Each source that includes one depends on its
# template directly.
foreach(source ${ui_sources})
  if(source MATCHES "\\.cpp$")
    file(STRINGS ${source} ui_includes REGEX "^#include \"ui_[a-z_]+\\.h\"")
    set(templates)
    foreach(line ${ui_includes})
      string(REGEX REPLACE "^#include \"ui_([a-z_]+)\\.h\".*" "\\1" form "${line}")
      get_filename_component(source_dir ${source} DIRECTORY)
      if(EXISTS ${source_dir}/${form}.ui)
        list(APPEND templates ${source_dir}/${form}.ui)
      else()
        list(APPEND templates ${PROJECT_SOURCE_DIR}/resources/${form}.ui)
      endif()
    endforeach()
    if(templates)
      set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${templates}")
    endif()
  endif()
endforeach()
target_include_directories(tallybox_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tallybox_ui PRIVATE
  TALLYBOX_SOURCE_MANUAL="${PROJECT_SOURCE_DIR}/doc/manual")
target_link_libraries(tallybox_ui PUBLIC
  procedures backup restore inspect settings savesets compression shell_core platform
  Qt6::Widgets Qt6::Network)

file(GLOB resource_files CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/resources/*.png ${PROJECT_SOURCE_DIR}/resources/*.svg
     ${PROJECT_SOURCE_DIR}/resources/*.menu ${PROJECT_SOURCE_DIR}/resources/*.accel)
if(resource_files)
  qt_add_resources(tallybox_ui tallybox_resources PREFIX "/" BASE ${PROJECT_SOURCE_DIR}/resources
                   FILES ${resource_files})
endif()

add_executable(tallybox ${PROJECT_SOURCE_DIR}/desktop/main/main.cpp)
target_link_libraries(tallybox PRIVATE tallybox_ui)
set_target_properties(tallybox PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shell)

# The application icon in the hicolor sizes, drawn by the program's own code.
add_executable(render_icons ${PROJECT_SOURCE_DIR}/desktop/main/render_icons_main.cpp)
target_link_libraries(render_icons PRIVATE tallybox_ui)
set(icon_stamp ${CMAKE_BINARY_DIR}/icons/hicolor/256x256/apps/tallybox.png)
add_custom_command(OUTPUT ${icon_stamp}
  COMMAND render_icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS render_icons
  COMMENT "Drawing the application icon")
add_custom_target(tallybox_icons ALL DEPENDS ${icon_stamp})
