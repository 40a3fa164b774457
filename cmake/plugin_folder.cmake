# Where a plug-in of one kind is installed, decided at install time because
# --prefix is given then: a prefix inside the installing user's home is a user
# install, ~/.KIND (~/.vst, ~/.lv2); any other prefix gives <prefix>/lib/KIND.
# A folder given outright wins. Normalised, so that the paths cmake --install
# prints are the plain folders.
function(tarnwell_plugin_folder out kind given)
  set(folder "${given}")
  if(folder STREQUAL "")
    set(home "$ENV{HOME}")
    cmake_path(IS_PREFIX home "${CMAKE_INSTALL_PREFIX}" NORMALIZE user_prefix)
    if(NOT home STREQUAL "" AND user_prefix)
      set(folder "${home}/.${kind}")
    else()
      set(folder "${CMAKE_INSTALL_PREFIX}/lib/${kind}")
    endif()
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()
