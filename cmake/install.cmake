# Installing and uninstalling, for every face at once. Included from the top
# level after the targets exist.
#
# Linux hosts look for VST 2 plug-ins in ~/.vst, /usr/local/lib/vst and
# /usr/lib/vst, for LV2 bundles in ~/.lv2, /usr/local/lib/lv2 and
# /usr/lib/lv2, and for VST 3 bundles in ~/.vst3, /usr/local/lib/vst3 and
# /usr/lib/vst3. A prefix inside the installing user's home (for example
# `cmake --install build --prefix ~/.local`) is a user install: Tarnwell.so goes
# to ~/.vst and the bundles to ~/.lv2/Tarnwell.lv2 and ~/.vst3/Tarnwell.vst3.
# Any other prefix is a system install: <prefix>/lib/vst, <prefix>/lib/lv2 and
# <prefix>/lib/vst3. TARNWELL_VST_DIR chooses the VST 2 folder outright. CLAP
# hosts look in ~/.clap, /usr/lib/clap and $CLAP_PATH: Tarnwell.clap goes to
# ~/.clap or <prefix>/lib/clap by the same rule. The renderer goes to
# <prefix>/bin and finds the plug-in in either place. The folders are decided
# when installing, because --prefix is given then.
include(GNUInstallDirs)
set(TARNWELL_VST_DIR "" CACHE PATH
  "Folder Tarnwell.so is installed into; empty: ~/.vst for a prefix in your home, <prefix>/lib/vst otherwise")
set(tarnwell_install_folders ${CMAKE_BINARY_DIR}/install_folders.txt)

set(lv2_libraries "")
if(TARGET tarnwell_lv2_dsp)
  list(APPEND lv2_libraries "$<TARGET_FILE:tarnwell_lv2_dsp>")
endif()
if(TARGET tarnwell_lv2_ui)
  list(APPEND lv2_libraries "$<TARGET_FILE:tarnwell_lv2_ui>")
endif()

# First: where everything goes, and which of those folders do not exist yet, so
# that uninstall removes the folders this install made (once they are empty)
# and no other. The list grows over installs until an uninstall.
set(tarnwell_plan [[
  include("@PROJECT_SOURCE_DIR@/cmake/plugin_folder.cmake")
  tarnwell_plugin_folder(tarnwell_vst_dir vst "@TARNWELL_VST_DIR@")
  tarnwell_plugin_folder(tarnwell_lv2_dir lv2 "")
  tarnwell_plugin_folder(tarnwell_vst3_dir vst3 "")
  set(tarnwell_vst3_binary_dir "${tarnwell_vst3_dir}/Tarnwell.vst3/Contents/@CMAKE_SYSTEM_PROCESSOR@-linux")
  tarnwell_plugin_folder(tarnwell_clap_dir clap "")
  set(tarnwell_bin_dir "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
  cmake_path(NORMAL_PATH tarnwell_bin_dir)
  string(REGEX REPLACE "(.)/+$" "\\1" tarnwell_bin_dir "${tarnwell_bin_dir}")
  set(tarnwell_made "")
  if(EXISTS "@tarnwell_install_folders@")
    file(STRINGS "@tarnwell_install_folders@" tarnwell_made)
  endif()
  foreach(folder "${tarnwell_vst_dir}" "${tarnwell_lv2_dir}/Tarnwell.lv2" "${tarnwell_vst3_binary_dir}"
                 "${tarnwell_vst3_dir}/Tarnwell.vst3/Contents/Resources" "${tarnwell_clap_dir}" "${tarnwell_bin_dir}")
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

# The VST 2 plug-in and the renderer.
install(CODE "file(INSTALL DESTINATION \"\${tarnwell_vst_dir}\" TYPE MODULE FILES \"$<TARGET_FILE:Tarnwell>\")")
install(TARGETS tarnwell-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Tarnwell.lv2: its libraries and every Turtle file of the bundle in the build.
if(lv2_libraries)
  install(CODE "set(tarnwell_lv2_libraries \"${lv2_libraries}\")
    file(GLOB tarnwell_lv2_descriptions \"${TARNWELL_LV2_PATH}/Tarnwell.lv2/*.ttl\")")
  install(CODE [[
    file(INSTALL DESTINATION "${tarnwell_lv2_dir}/Tarnwell.lv2" TYPE MODULE FILES ${tarnwell_lv2_libraries})
    file(INSTALL DESTINATION "${tarnwell_lv2_dir}/Tarnwell.lv2" TYPE FILE FILES ${tarnwell_lv2_descriptions})
  ]])
endif()

# Tarnwell.vst3: the bundle, its library in the folder of the machine and its
# moduleinfo.json in Resources.
if(TARGET tarnwell_vst3)
  install(CODE "file(INSTALL DESTINATION \"\${tarnwell_vst3_binary_dir}\" TYPE MODULE FILES \"$<TARGET_FILE:tarnwell_vst3>\")")
  install(CODE "file(INSTALL DESTINATION \"\${tarnwell_vst3_dir}/Tarnwell.vst3/Contents/Resources\" TYPE FILE
    FILES \"${TARNWELL_VST3_MODULEINFO}\")")
endif()

# Tarnwell.clap, one file.
install(CODE "file(INSTALL DESTINATION \"\${tarnwell_clap_dir}\" TYPE MODULE FILES \"$<TARGET_FILE:tarnwell_clap>\")")

# Uninstalling: removes what the installs of this build wrote (install_manifest.txt),
# then the folders they made, where these are empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DFOLDERS=${tarnwell_install_folders} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
