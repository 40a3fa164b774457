# Run by cpack before it installs into its staging folder (CPACK_INSTALL_SCRIPTS):
# that install rewrites the build's install_manifest.txt and adds the staging
# folders to install_folders.txt, which belong to the user's own installs and
# their uninstall. Kept aside here; packaging/stage_linux.cmake puts them back.
foreach(list install_manifest.txt install_folders.txt)
  file(REMOVE "${CPACK_TARNWELL_KEPT}/${list}")
  if(EXISTS "${CPACK_TARNWELL_BINARY_DIR}/${list}")
    file(COPY "${CPACK_TARNWELL_BINARY_DIR}/${list}" DESTINATION "${CPACK_TARNWELL_KEPT}")
  endif()
endforeach()
