# Installing as a desktop program: both front ends, the manual, the menu
# entry with its icon in the hicolor sizes, the man page of tlbx; and a
# Debian package of all of it (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS tlbx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(GET TLBX_MAN_PAGES 0 tlbx_man_en)
list(GET TLBX_MAN_PAGES 1 tlbx_man_ja)
install(FILES ${tlbx_man_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tlbx_man_ja} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
if(TALLYBOX_GUI)
  install(TARGETS tallybox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/manual ${PROJECT_SOURCE_DIR}/doc/screenshots
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallybox)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/tallybox.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()

set(CPACK_PACKAGE_NAME tallybox)
set(CPACK_PACKAGE_VERSION 1.10.2)
set(CPACK_PACKAGE_CONTACT "Tallybox maintainers <maintainers@tallybox.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backup tool with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION "Tallybox packs a directory tree, stored or compressed and guarded by
check codes, into save sets cut into volume files, restores them in whole
or file by file from an index list, lists and tests them, and runs saved
backup procedures. tallybox is the desktop application, tlbx the terminal
front end.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
