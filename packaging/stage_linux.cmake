# Run by cpack after its install into the staging folder, before it makes the
# Debian package (CPACK_PRE_BUILD_SCRIPTS). Completes the package's files the way
# Debian's own packaging would, and makes the portable Linux archive of the same
# plug-ins:
#   - every ELF file stripped of its symbols, comments and notes;
#   - the manual pages of tarnwell-render and tarnwell, made by help2man from
#     their --help and --version, so that they are never out of step with the
#     programs (the sections after OPTIONS are --help's closing headings);
#   - /usr/share/doc/tarnwell: the README and docs/, the copyright and the
#     changelog (CHANGELOG.md in Debian's format);
#   - tarnwell-<version>-linux-x86_64.tar.xz beside the package: every plug-in
#     folder as installed (vst/, vst3/, clap/, lv2/: those the faces install
#     into, CPACK_TARNWELL_PLUGIN_FOLDERS), bin/tarnwell, a text on where
#     each goes and the changelog.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
set(version "${CPACK_PACKAGE_VERSION}")
set(packaging "${CPACK_TARNWELL_SOURCE_DIR}/packaging")

# The build's own install lists, as they were before the staging install.
foreach(list install_manifest.txt install_folders.txt)
  file(REMOVE "${CPACK_TARNWELL_BINARY_DIR}/${list}")
  if(EXISTS "${CPACK_TARNWELL_KEPT}/${list}")
    file(COPY "${CPACK_TARNWELL_KEPT}/${list}" DESTINATION "${CPACK_TARNWELL_BINARY_DIR}")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err COMMAND_ECHO NONE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status} ${err}")
  endif()
endfunction()

# A file in the package, read-only for all but root, compressed with gzip -n
# (no name, no time) when GZIP is given.
function(package_file source destination)
  cmake_parse_arguments(F "GZIP" "" "" ${ARGN})
  get_filename_component(folder "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(F_GZIP)
    run(gzip -9n -c "${source}" OUTPUT_FILE "${destination}")
  else()
    file(COPY_FILE "${source}" "${destination}")
  endif()
  file(CHMOD "${destination}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${stage}/*")
foreach(file IN LISTS files)
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    if(file MATCHES "/usr/bin/")
      run(strip --remove-section=.comment --remove-section=.note "${file}")
    else()
      run(strip --remove-section=.comment --remove-section=.note --strip-unneeded "${file}")
    endif()
  endif()
endforeach()

set(work "${CPACK_TOPLEVEL_DIRECTORY}/tarnwell-work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

run(help2man --no-info --section 1 --name "render sound files through the ${CPACK_TARNWELL_NAME} reverb"
    --include "${packaging}/tarnwell-render.h2m" --output "${work}/tarnwell-render.1"
    "${stage}/usr/bin/tarnwell-render")
# help2man makes sections of --help's "Files:" and "Examples:" only; the other
# headings after the options become sections of their own too.
file(READ "${work}/tarnwell-render.1" page)
foreach(heading "Parameter values" "File safety" "Batches" "Exit status")
  string(TOUPPER "${heading}" section)
  string(REPLACE ".SS \"${heading}:\"" ".SH \"${section}\"" page "${page}")
endforeach()
file(WRITE "${work}/tarnwell-render.1" "${page}")
package_file("${work}/tarnwell-render.1" "${stage}/usr/share/man/man1/tarnwell-render.1.gz" GZIP)
run(help2man --no-info --section 1 --name "the ${CPACK_TARNWELL_NAME} reverb as a JACK application"
    --include "${packaging}/tarnwell.h2m" --output "${work}/tarnwell.1" "${stage}/usr/bin/tarnwell")
# Its headings after the options are sections too; a level in its text (-6dB) is no option to print in bold.
file(READ "${work}/tarnwell.1" page)
foreach(heading "Programs while playing" "Ending")
  string(TOUPPER "${heading}" section)
  string(REPLACE ".SS \"${heading}:\"" ".SH \"${section}\"" page "${page}")
endforeach()
string(REPLACE "\\fB\\-6dB\\fR" "\\-6dB" page "${page}")
file(WRITE "${work}/tarnwell.1" "${page}")
package_file("${work}/tarnwell.1" "${stage}/usr/share/man/man1/tarnwell.1.gz" GZIP)

set(doc "${stage}/usr/share/doc/${CPACK_PACKAGE_NAME}")
# The README with the docs it links and the pictures they show, where its links find them.
package_file("${CPACK_TARNWELL_SOURCE_DIR}/README.md" "${doc}/README.md")
file(GLOB docs "${CPACK_TARNWELL_SOURCE_DIR}/docs/*.md" "${CPACK_TARNWELL_SOURCE_DIR}/docs/*.png")
foreach(file IN LISTS docs)
  get_filename_component(name "${file}" NAME)
  package_file("${file}" "${doc}/docs/${name}")
endforeach()
configure_file("${packaging}/copyright.in" "${work}/copyright" @ONLY)
package_file("${work}/copyright" "${doc}/copyright")
# A native package's changelog, in Debian's format: CHANGELOG.md's releases.
include("${packaging}/debian_changelog.cmake")
tarnwell_debian_changelog("${CPACK_TARNWELL_SOURCE_DIR}/CHANGELOG.md" "${work}/changelog" "${CPACK_PACKAGE_NAME}"
                          "${CPACK_PACKAGE_CONTACT}")
package_file("${work}/changelog" "${doc}/changelog.gz" GZIP)

# Every folder rwxr-xr-x whatever the umask, as the package's folders must be.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${stage}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# The portable archive: the plug-in folders as the package installs them.
set(name "${CPACK_PACKAGE_NAME}-${version}-linux-x86_64")
set(portable "${work}/${name}")
foreach(kind IN LISTS CPACK_TARNWELL_PLUGIN_FOLDERS)
  if(IS_DIRECTORY "${stage}/usr/lib/${kind}")
    file(COPY "${stage}/usr/lib/${kind}" DESTINATION "${portable}")
  endif()
endforeach()
file(COPY "${stage}/usr/bin/tarnwell" DESTINATION "${portable}/bin")
package_file("${packaging}/linux/README.txt" "${portable}/README.txt")
package_file("${CPACK_TARNWELL_SOURCE_DIR}/CHANGELOG.md" "${portable}/CHANGELOG.txt")
run(tar --create --sort=name --format=gnu --mtime=@${epoch} --owner=0 --group=0 --numeric-owner
        --mode=u+rwX,go+rX,go-w --directory "${work}" "${name}"
    COMMAND xz -9 --threads=1 --stdout
    OUTPUT_FILE "${CPACK_PACKAGE_DIRECTORY}/${name}.tar.xz")
