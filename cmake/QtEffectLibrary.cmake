# The effect class is compiled once per plug-in base: effect/ and editor/ are its two halves, built
# together into one library on the base that QT_FORMAT_<FORMAT> selects in effect/FormatWrapper.h.
# What depends on neither the base nor the version is compiled once, in qt_effect_common.
# VERSION is the version the library carries, as its decimal number (effect/VersionProfile.h):
# 10001 for 1.0.1, 10000 for 1.0.0. Libraries of both versions live side by side in one build tree.
#   qt_add_effect_library(target FORMAT IN_PROCESS|VST3|VST2|AAX BASE <base library> VERSION 10001|10000)
find_package(nlohmann_json 3.11.2 REQUIRED)

function(qt_add_effect_library target)
  cmake_parse_arguments(arg "" "FORMAT;BASE;VERSION" "" ${ARGN})
  if(NOT arg_VERSION MATCHES "^1000[01]$")
    message(FATAL_ERROR "qt_add_effect_library(${target}): VERSION must be 10001 or 10000")
  endif()
  set(effect_dir ${PROJECT_SOURCE_DIR}/effect)
  set(editor_dir ${PROJECT_SOURCE_DIR}/editor)
  add_library(${target} STATIC
    ${effect_dir}/BlockProcessing.cpp
    ${effect_dir}/CreatePluginInstance.cpp
    ${effect_dir}/EffectConfig.cpp
    ${effect_dir}/OversamplingConfig.cpp
    ${effect_dir}/ParamChanges.cpp
    ${effect_dir}/QuorvaTrelix.cpp
    ${effect_dir}/SavedState.cpp
    ${editor_dir}/EditorMessages.cpp
    ${editor_dir}/EditorStartupState.cpp
    ${editor_dir}/LoadEditorPage.cpp
    ${editor_dir}/MetersAndCurve.cpp
    ${editor_dir}/Preferences.cpp
    ${editor_dir}/UserDataFolder.cpp
    ${editor_dir}/UserPresets.cpp
  )
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PUBLIC QT_VERSION_PROFILE=${arg_VERSION} QT_FORMAT_${arg_FORMAT}=1)
  target_link_libraries(${target}
    PUBLIC ${arg_BASE} qt_effect_common qt_framework qt_dsp qt_os
    PRIVATE qt_editor_page nlohmann_json::nlohmann_json)
  # The effect class and the JSON library are most of what each of these files costs to compile,
  # and the class is compiled once per format and version: precompiled once per library.
  target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> ${effect_dir}/QuorvaTrelix.h)
  # Few translation units: the class's headers are parsed once per batch, not once per file.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  qt_strict_warnings(${target})
endfunction()
