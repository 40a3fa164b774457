# What the VST 2 plug-in exports, and nothing more: the entry points, the
# frame's data and the module library's functions under their C names. The
# Linux export test and the Windows .def file both read these lists.
set(tarnwell_exported_functions
  main_macho VSTPluginMain main
  csd_set_attr csd_get_attr csd_mem_alloc csd_mem_free
  csd_fast_abs csd_fast_max csd_fast_min csd_fast_clip
  csd_utilities_amplitude2decibels csd_utilities_decibels2amplitude
  float2OnOff float2percent
  table_init table_free table_fill table_lookup_clip table_lookup_clip_bipolar
  delay_init delay_free delay_set_attr delay_get_attr delay_dsp delay_get_output
  filter_multimode_init filter_multimode_free filter_multimode_set_attr
  filter_multimode_get_attr filter_multimode_dsp filter_multimode_get_output
  filter_2_pole_low_pass_init filter_2_pole_low_pass_free filter_2_pole_low_pass_set_attr
  filter_2_pole_low_pass_get_attr filter_2_pole_low_pass_clear filter_2_pole_low_pass_dsp
  filter_downsample_init filter_downsample_free filter_downsample_set_attr
  filter_downsample_get_attr filter_downsample_dsp filter_downsample_get_output)
set(tarnwell_exported_data
  oome hostCanDos plugCanDos gAudioSamplingRate gAudioSamplingRateReciprocal)

# Fails, naming the differences, unless the names given are exactly these.
function(tarnwell_expect_exports)
  set(expected ${tarnwell_exported_functions} ${tarnwell_exported_data})
  set(unexpected ${ARGN})
  list(REMOVE_ITEM unexpected ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${ARGN})
  if(unexpected OR missing)
    message(FATAL_ERROR "exports differ\n  not expected: ${unexpected}\n  missing: ${missing}")
  endif()
  message(STATUS "exports as expected: ${ARGN}")
endfunction()
