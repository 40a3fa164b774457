# The layers, and what each may not use, from the list of faces
# (cmake/faces.cmake). Read by the build (links) and by check_layers.cmake
# (includes and links). Sets tarnwell_layers and, for each layer L,
# tarnwell_forbidden_L: the folders it may neither include nor link. Every
# folder of the product is a layer.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/faces.cmake)

set(face_folders "")
foreach(face IN LISTS TARNWELL_FACES)
  tarnwell_face_folder(folder ${face})
  list(APPEND face_folders ${folder} ${TARNWELL_FACE_FOLDERS_${face}})
endforeach()
# On top: the programs (the renderer and the artwork program in tools/, the JACK
# application in standalone/), the small hosts the benchmarks and the tests load
# the plug-ins with (hosts/), the benchmarks and the tests. Nothing below them
# uses them, and none uses another but the benchmarks and the tests the hosts.
set(above tools standalone hosts bench tests)

# Below every face: the module library, the tank units and the engine know no
# format and no panel; the reading of typed values (words/), below the engine,
# knows only the texts a parameter shows; the panel's images know nothing else;
# the toolkit knows no format, no panel and no effect; the panel knows no
# format; what the programs share (settings/) knows no format and no panel.
set(tarnwell_forbidden_dsp ${face_folders} editor toolkit resources engine reverb words settings ${above})
set(tarnwell_forbidden_reverb ${face_folders} editor toolkit resources engine words settings ${above})
set(tarnwell_forbidden_words ${face_folders} editor toolkit resources engine reverb dsp settings ${above})
set(tarnwell_forbidden_engine ${face_folders} editor toolkit resources settings ${above})
set(tarnwell_forbidden_resources ${face_folders} editor toolkit engine reverb dsp words settings ${above})
set(tarnwell_forbidden_toolkit ${face_folders} editor engine reverb dsp words settings ${above})
set(tarnwell_forbidden_editor ${face_folders} settings ${above})
set(tarnwell_forbidden_settings ${face_folders} editor toolkit resources ${above})
set(tarnwell_layers dsp reverb words engine resources toolkit editor settings)
# Each face's folders: no other face's, nothing on top.
foreach(face IN LISTS TARNWELL_FACES)
  tarnwell_face_folder(folder ${face})
  set(own ${folder} ${TARNWELL_FACE_FOLDERS_${face}})
  set(others ${face_folders})
  list(REMOVE_ITEM others ${own})
  foreach(folder IN LISTS own)
    set(tarnwell_forbidden_${folder} ${others} settings ${above})
    list(APPEND tarnwell_layers ${folder})
  endforeach()
endforeach()
# The VST 2 frame stands below the product: the format's declarations and
# classes, with the module library's number texts, and nothing of the effect.
list(APPEND tarnwell_forbidden_frame effect engine reverb words editor toolkit resources)

# The programs: the renderer hosts the plug-ins as a host does (through the VST 2
# declarations in frame/, never a face); the JACK application is a face of its
# own over the engine and the panel; the hosts load the faces' modules and read
# their declarations; the benchmarks measure the engine and the faces, some
# through the hosts.
set(no_face ${face_folders})
list(REMOVE_ITEM no_face frame)
set(tarnwell_forbidden_tools ${no_face} standalone hosts bench tests)
set(tarnwell_forbidden_standalone ${face_folders} tools hosts bench tests)
set(tarnwell_forbidden_hosts editor toolkit resources settings tools standalone bench tests)
set(tarnwell_forbidden_bench tools standalone tests)
list(APPEND tarnwell_layers tools standalone hosts bench)

# The engine's probe and its per-sample yardstick (yardstick/), headers the
# tests and the benchmarks read: on the engine, below both.
set(tarnwell_forbidden_yardstick ${face_folders} editor toolkit resources settings ${above})
list(APPEND tarnwell_layers yardstick)
