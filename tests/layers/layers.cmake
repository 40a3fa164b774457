# The layers, and what each may not use, from the list of faces
# (cmake/faces.cmake). Read by the build (links) and by check_layers.cmake
# (includes and links). Sets tarnwell_layers and, for each layer L,
# tarnwell_forbidden_L: the folders it may neither include nor link.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/faces.cmake)

set(face_folders "")
foreach(face IN LISTS TARNWELL_FACES)
  list(APPEND face_folders ${face} ${TARNWELL_FACE_FOLDERS_${face}})
endforeach()

# Below every face: the module library, the tank units and the engine know no
# format and no panel; the toolkit knows no format, no panel and no effect; the
# panel knows no format.
set(tarnwell_forbidden_dsp ${face_folders} editor toolkit resources engine reverb)
set(tarnwell_forbidden_reverb ${face_folders} editor toolkit resources engine)
set(tarnwell_forbidden_engine ${face_folders} editor toolkit resources)
set(tarnwell_forbidden_toolkit ${face_folders} editor engine reverb dsp)
set(tarnwell_forbidden_editor ${face_folders})
set(tarnwell_layers dsp reverb engine toolkit editor)
# Each face's folders: no other face's.
foreach(face IN LISTS TARNWELL_FACES)
  set(own ${face} ${TARNWELL_FACE_FOLDERS_${face}})
  set(others ${face_folders})
  list(REMOVE_ITEM others ${own})
  foreach(folder IN LISTS own)
    set(tarnwell_forbidden_${folder} ${others})
    list(APPEND tarnwell_layers ${folder})
  endforeach()
endforeach()
# The VST 2 frame stands below the product: the format's declarations and
# classes, with the module library's number texts, and nothing of the effect.
list(APPEND tarnwell_forbidden_frame effect vst2 engine reverb editor toolkit resources)
