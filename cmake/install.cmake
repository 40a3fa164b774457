# Installing and uninstalling, for every face at once, from what each declares
# with tarnwell_install_face() (cmake/face.cmake). Included from the top level
# after the targets exist.
#
# Linux hosts look for VST 2 plug-ins in ~/.vst, /usr/local/lib/vst and
# /usr/lib/vst, for LV2 bundles in ~/.lv2, /usr/local/lib/lv2 and
# /usr/lib/lv2, and for VST 3 bundles in ~/.vst3, /usr/local/lib/vst3 and
# /usr/lib/vst3. A prefix inside the installing user's home (for example
# `cmake --install build --prefix ~/.local`) is a user install: Tarnwell.so goes
# to ~/.vst and the bundles to ~/.lv2/Tarnwell.lv2 and ~/.vst3/Tarnwell.vst3.
# Any other prefix is a system install: <prefix>/lib/vst, <prefix>/lib/lv2 and
# <prefix>/lib/vst3. TARNWELL_VST_DIR chooses the VST 2 folder outright (and
# TARNWELL_VST3_DIR, TARNWELL_CLAP_DIR, TARNWELL_LV2_DIR the others). CLAP
# hosts look in ~/.clap, /usr/lib/clap and $CLAP_PATH: Tarnwell.clap goes to
# ~/.clap or <prefix>/lib/clap by the same rule. The renderer goes to
# <prefix>/bin and finds the plug-in in either place; so does tarnwell, the
# JACK application, with its desktop entry in <prefix>/share/applications and
# its icon in <prefix>/share/icons/hicolor/128x128/apps. The folders are decided
# when installing, because --prefix is given then.
include(GNUInstallDirs)
set(tarnwell_install_folders ${CMAKE_BINARY_DIR}/install_folders.txt)

# Each face's files (cmake/face.cmake): the plug-in folders of their kinds, the
# folders made in them, and the rules that fill them.
set(tarnwell_folder_plan "")
set(tarnwell_bundle_plan "")
set(tarnwell_destinations "")
set(tarnwell_face_rules "")
foreach(face IN LISTS TARNWELL_FACES)
  tarnwell_face_install(install ${face})
  set(folder ${install_FOLDER})
  string(TOUPPER "${folder}" kind)
  set(TARNWELL_${kind}_DIR "" CACHE PATH
    "Folder the ${face} plug-in is installed into; empty: ~/.${folder} for a prefix in your home, <prefix>/lib/${folder} otherwise")
  string(APPEND tarnwell_folder_plan
    "tarnwell_plugin_folder(tarnwell_${folder}_dir ${folder} \"${TARNWELL_${kind}_DIR}\")\n")
  set(destination "\${tarnwell_${folder}_dir}")
  if(install_ALONE)
    list(APPEND tarnwell_destinations "\"${destination}\"")
    list(TRANSFORM install_ALONE REPLACE "(.+)" "\"$<TARGET_FILE:\\1>\"" OUTPUT_VARIABLE files)
    list(JOIN files " " files)
    string(APPEND tarnwell_face_rules "file(INSTALL DESTINATION \"${destination}\" TYPE MODULE FILES ${files})\n")
  endif()
  get_property(modules GLOBAL PROPERTY TARNWELL_FACE_MODULES_${face})
  list(TRANSFORM modules REPLACE "(.+)" "$<TARGET_FILE:\\1>")
  foreach(bundle IN LISTS install_BUNDLES)
    string(APPEND tarnwell_bundle_plan "tarnwell_bundle_folders(folders \"${bundle}\" \"${destination}\")\n"
      "list(APPEND tarnwell_destinations \${folders})\n")
    string(APPEND tarnwell_face_rules
      "tarnwell_install_bundle(BUNDLE \"${bundle}\" DESTINATION \"${destination}\" MODULES \"${modules}\")\n")
  endforeach()
endforeach()
list(JOIN tarnwell_destinations " " tarnwell_destinations)

# First: where everything goes, and which of those folders do not exist yet, so
# that uninstall removes the folders this install made (once they are empty)
# and no other. The list grows over installs until an uninstall.
set(tarnwell_plan [[
  include("@PROJECT_SOURCE_DIR@/cmake/plugin_folder.cmake")
  include("@PROJECT_SOURCE_DIR@/cmake/install_bundle.cmake")
  @tarnwell_folder_plan@
  set(tarnwell_destinations @tarnwell_destinations@)
  @tarnwell_bundle_plan@
  set(tarnwell_bin_dir "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
  cmake_path(NORMAL_PATH tarnwell_bin_dir)
  string(REGEX REPLACE "(.)/+$" "\\1" tarnwell_bin_dir "${tarnwell_bin_dir}")
  set(tarnwell_made "")
  if(EXISTS "@tarnwell_install_folders@")
    file(STRINGS "@tarnwell_install_folders@" tarnwell_made)
  endif()
  set(tarnwell_share_dir "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATAROOTDIR@")
  cmake_path(NORMAL_PATH tarnwell_share_dir)
  string(REGEX REPLACE "(.)/+$" "\\1" tarnwell_share_dir "${tarnwell_share_dir}")
  foreach(folder IN LISTS tarnwell_destinations ITEMS "${tarnwell_bin_dir}"
                 "${tarnwell_share_dir}/applications" "${tarnwell_share_dir}/icons/hicolor/128x128/apps")
    while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      list(APPEND tarnwell_made "${folder}")
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES tarnwell_made)
  list(JOIN tarnwell_made "\n" tarnwell_made)
  file(WRITE "@tarnwell_install_folders@" "${tarnwell_made}\n")
]])
string(CONFIGURE "${tarnwell_plan}" tarnwell_plan @ONLY)
install(CODE "${tarnwell_plan}")

# Every face's files (the plan above brings tarnwell_install_bundle()).
install(CODE "${tarnwell_face_rules}")

# The renderer.
install(TARGETS tarnwell-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# tarnwell, the JACK application, with its desktop entry and icon.
if(TARGET tarnwell)
  install(TARGETS tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TARNWELL_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${TARNWELL_ICON} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/128x128/apps)
endif()

# Uninstalling: removes what the installs of this build wrote (install_manifest.txt),
# then the folders they made, where these are empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DFOLDERS=${tarnwell_install_folders} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
