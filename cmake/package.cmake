# The releases of a build, made by `cmake --build <build> --target package`:
#   Linux:   tarnwell_<version>_amd64.deb, every format in its system folder, and
#            tarnwell-<version>-linux-x86_64.tar.xz, the same plug-ins as folders
#            to copy (packaging/stage_linux.cmake makes it from the package's files);
#   Windows: tarnwell-<version>-windows-x64.zip.
# Both are reproducible: every time stamp is SOURCE_DATE_EPOCH (the environment's,
# else the last commit's time; packaging/epoch.cmake), archive members are sorted
# and owned by root.
set(CPACK_PACKAGE_NAME ${TARNWELL_PROGRAM})
set(CPACK_PACKAGE_VENDOR "${TARNWELL_VENDOR}")
set(CPACK_TARNWELL_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's synopsis: under 80 characters, no leading article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo reverb: plug-ins (VST 2, VST 3, CLAP, LV2), renderer, JACK application")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/epoch.cmake)
set(CPACK_TARNWELL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # Every face's files in a folder named after the face in capitals, laid out as
  # on Linux (cmake/face.cmake): VST2/Tarnwell.dll, the bundle VST3/Tarnwell.vst3,
  # CLAP/Tarnwell.clap.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
  # The symbol table stripped, as the Linux files are.
  set(CPACK_STRIP_FILES ON)
  foreach(face IN LISTS TARNWELL_FACES)
    string(TOUPPER ${face} folder)
    tarnwell_face_install(install ${face})
    if(install_ALONE)
      install(TARGETS ${install_ALONE} LIBRARY DESTINATION ${folder})
    endif()
    get_property(modules GLOBAL PROPERTY TARNWELL_FACE_MODULES_${face})
    foreach(module IN LISTS modules)
      if(NOT module IN_LIST install_ALONE)
        install(TARGETS ${module} LIBRARY DESTINATION ${folder}/${install_PLACE_${module}})
      endif()
    endforeach()
    # The bundles' other files (moduleinfo.json).
    list(TRANSFORM modules REPLACE "(.+)" "$<TARGET_FILE:\\1>")
    foreach(bundle IN LISTS install_BUNDLES)
      install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/install_bundle.cmake\")
        tarnwell_install_bundle(BUNDLE \"${bundle}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${folder}\"
          MODULES \"${modules}\" FILES_ONLY)")
    endforeach()
  endforeach()
  # With Windows' line ends, so that Notepad of any age shows its lines.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY
    NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/packaging/CHANGELOG.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/CHANGELOG.txt DESTINATION .)
  include(CPack)
  return()
endif()

# lintian reports no error on the package. Its warnings, left:
#   copyright-without-copyright-notice: packaging/copyright.in names the holder but
#     no year; the years and the licence are the holder's to state.
#   maintscript-calls-ldconfig: CPack adds ldconfig to postinst and postrm for
#     any shared object below /usr/lib; for the plug-ins' folders it does nothing.
#     (With that postrm, dpkg -r keeps dpkg's record of the package until a purge.)
# Debian's contact fields take a plain name: no comma.
set(TARNWELL_MAINTAINER "Quillmoor Releases <releases@quillmoor.example>" CACHE STRING
  "Maintainer of the Debian package: name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${TARNWELL_MAINTAINER}")
# Installed as /usr would be, into the staging folder: the install rules then
# take /usr for a system prefix wherever the build folder is.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tarnwell plays on a JACK server; either JACK's own or PipeWire's will do.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2 | pipewire-jack")
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${PROJECT_NAME} is a stereo reverb: eight parallel combs and four series
all-passes per channel, a down-sampler, low-pass and resonant high-pass
filters, pre-delay, hold (freeze), MIDI control and a control panel, with
ten factory programs.
.
This package holds the plug-in in each format in the folder hosts search
(/usr/lib/vst, /usr/lib/vst3, /usr/lib/clap, /usr/lib/lv2), the
command-line renderer tarnwell-render, and tarnwell, the reverb and its
panel as a JACK application for playing live input through.")
# Around the install into the staging folder: the build's own install lists kept
# as they are; then stripping, the manual page, the documentation, and the
# portable Linux archive from the same files.
set(CPACK_TARNWELL_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_TARNWELL_KEPT ${PROJECT_BINARY_DIR}/_CPack_Packages/kept)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/keep_install_lists.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/stage_linux.cmake)
# The plug-in folders the faces install into, for the portable archive.
set(CPACK_TARNWELL_PLUGIN_FOLDERS "")
foreach(face IN LISTS TARNWELL_FACES)
  tarnwell_face_install(install ${face})
  list(APPEND CPACK_TARNWELL_PLUGIN_FOLDERS ${install_FOLDER})
endforeach()
include(CPack)
