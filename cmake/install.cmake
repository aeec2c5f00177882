# Installing as a desktop program: both front ends, the manual, the menu
# entry with its icon in the hicolor sizes, the man pages, the licence and
# the changelog; and a Debian package of all of it (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS tlbx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages and the changelog go in gzipped (-9n: no name, no time, so the
# bytes depend on the text alone), as Debian's policy asks.
set(packed ${CMAKE_BINARY_DIR}/packed)
list(GET TLBX_MAN_PAGES 0 tlbx_man_en)
list(GET TLBX_MAN_PAGES 1 tlbx_man_ja)
set(to_pack
    "${tlbx_man_en}|man1/tlbx.1.gz"
    "${tlbx_man_ja}|ja/man1/tlbx.1.gz"
    "${PROJECT_SOURCE_DIR}/doc/tallybox.1|man1/tallybox.1.gz"
    "${PROJECT_SOURCE_DIR}/doc/debian/changelog|changelog.Debian.gz")
set(packed_files)
foreach(pair ${to_pack})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  get_filename_component(out_dir ${packed}/${out} DIRECTORY)
  add_custom_command(OUTPUT ${packed}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${in} ${packed}/${out}
    DEPENDS ${in}
    COMMENT "Packing ${out}"
    VERBATIM)
  list(APPEND packed_files ${packed}/${out})
endforeach()
add_custom_target(packed_docs ALL DEPENDS ${packed_files})
add_dependencies(packed_docs tlbx_man_pages)
install(FILES ${packed}/man1/tlbx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packed}/ja/man1/tlbx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${packed}/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/doc/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallybox)
if(TALLYBOX_GUI)
  install(TARGETS tallybox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packed}/man1/tallybox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/manual ${PROJECT_SOURCE_DIR}/doc/screenshots
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallybox)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/tallybox.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()

set(CPACK_PACKAGE_NAME tallybox)
set(CPACK_PACKAGE_VERSION 1.10.2)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "Tallybox maintainers <maintainers@tallybox.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backup tool with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION "Tallybox packs a directory tree, stored or compressed and guarded by
check codes, into save sets cut into volume files, restores them in whole
or file by file from an index list, lists and tests them, and runs saved
backup procedures. tallybox is the desktop application, tlbx the terminal
front end.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own buttons and dialogs in Japanese (the libraries come from shlibdeps).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, systemd")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
