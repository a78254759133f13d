# Install layout and the Debian package (make package).
include(GNUInstallDirs)

install(TARGETS quillon quillon-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Programs of the converter's own, not for the user's PATH (see PackageProgram).
install(TARGETS quillon-speak quillon-read quillon-keeper quillon-encode
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quillon-converter)
# The Festival module sits beside the speech worker that loads it (see PackageFile).
install(TARGETS quillon-festival
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quillon-converter)

# The files that sit beside the program in a build tree live in the data folder
# once installed (see DataFolderFor).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillon-converter)

# The translations, found by the programs in the data folder (see TranslationsFolder).
install(FILES ${QUILLON_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillon-converter/translations)

install(FILES ${CMAKE_SOURCE_DIR}/data/quillon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres list the program by.
install(FILES ${CMAKE_SOURCE_DIR}/data/com.tarnwell.quillon.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/quillon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${size}x${size}/quillon.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages, compressed as Debian keeps them.
set(MAN_PAGES)
foreach(page quillon.1 quillon-convert.1)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/man/${page} > ${compressed}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}
        VERBATIM)
    list(APPEND MAN_PAGES ${compressed})
endforeach()
add_custom_target(quillon_man_pages ALL DEPENDS ${MAN_PAGES})
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon-converter)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_CONTACT "Tarnwell <support@tarnwell.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter from documents to spoken MP3 files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillon Converter collects word-processor documents in a list, has LibreOffice
save their text, speaks it with espeak-ng and encodes the speech with LAME, one
MP3 file per document. It has a window (quillon) and a command-line converter
for scripts (quillon-convert).")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Libraries the programs link (Qt 6, libespeak-ng, ...) are found by dpkg-shlibdeps;
# the programs and data they run are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, espeak-ng-data, libflite1, ffmpeg, bubblewrap, libreoffice-writer-nogui | libreoffice-writer")
# Festival's own files (its Scheme library, lexicons) and voices come with it.
# Qt's own texts (file dialogs, standard buttons) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "festival, festvox-us-slt-hts, qt6-translations-l10n")
include(CPack)
