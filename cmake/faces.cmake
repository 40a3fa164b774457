# The plug-in formats Tarnwell ships as, one folder each: the face (the format's
# translation to the engine) and its module, made with tarnwell_add_face(). A
# new format is a new folder and one more name here. The build adds each
# folder; the layer check keeps each face out of the others and out of the
# engine, the toolkit and the panel.
set(TARNWELL_FACES vst2 clap vst3 lv2)
# A face's folder where it is not the face's name: the VST 2 face is the effect
# class Tarnwell (effect/), which makes the module.
set(TARNWELL_FACE_FOLDER_vst2 effect)
# A face's folders besides its own: the VST 2 face's frame.
set(TARNWELL_FACE_FOLDERS_vst2 frame)
# The folder hosts search for a face's plug-ins (~/.<folder>, <prefix>/lib/<folder>)
# where it is not the face's name; cmake/face.cmake says how a face is installed.
set(TARNWELL_FACE_INSTALL_FOLDER_vst2 vst)

# The folder of a face, where its module is made.
function(tarnwell_face_folder out face)
  set(folder ${face})
  if(TARNWELL_FACE_FOLDER_${face})
    set(folder ${TARNWELL_FACE_FOLDER_${face}})
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
