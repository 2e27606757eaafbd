# The layering of the source folders, checked: each folder is one library (or
# program) that states with vellumo_layer() which other libraries its sources
# may include from; an #include "folder/file.h" that reaches any other folder
# of the tree stops the configure and, after an edit, the build.
#
#   vellumo_layer(<target> [ALLOWED <library>...])
#       Called once in a folder's CMakeLists.txt, after <target> exists. The
#       folder's sources (its subfolders too, unless they are layers of their
#       own) may include from that folder and from the ALLOWED libraries'
#       folders, and from what those may include in turn. A target that links a
#       layer its list does not reach is refused as well.
#   vellumo_check_layers()
#       Called once at the end of the top-level CMakeLists.txt: checks every
#       declared layer now and adds a build step per layer that checks its
#       sources again whenever one changes.
#
# The same file, run as `cmake -DVELLUMO_LAYER_CONFIG=<file> -P VellumoLayers.cmake`,
# is that build step.
include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(_VELLUMO_LAYERS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(_VELLUMO_LAYER_SOURCES "*.h" "*.hpp" "*.c" "*.cpp" "*.inc")

function(vellumo_layer target)
  cmake_parse_arguments(L "" "" "ALLOWED" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vellumo_layer(${target}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vellumo_layer(${target}): no such target; declare the layer after the target")
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(layers GLOBAL PROPERTY VELLUMO_LAYERS)
  foreach(other IN LISTS layers)
    get_property(other_folder GLOBAL PROPERTY VELLUMO_LAYER_FOLDER_${other})
    if(other_folder STREQUAL folder)
      message(FATAL_ERROR "vellumo_layer(${target}): ${folder}/ is the layer of ${other} already (one folder, one library)")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELLUMO_LAYERS ${target})
  set_property(GLOBAL PROPERTY VELLUMO_LAYER_FOLDER_${target} "${folder}")
  set_property(GLOBAL PROPERTY VELLUMO_LAYER_ALLOWED_${target} "${L_ALLOWED}")
endfunction()

# The layer whose folder holds a path of the tree (relative to the root): the
# longest folder that is the path's own or one of its parents. Empty if none.
function(_vellumo_layer_owner path layer_folders layer_names out)
  set(best "")
  set(best_length -1)
  foreach(folder name IN ZIP_LISTS layer_folders layer_names)
    if(path STREQUAL folder OR path MATCHES "^${folder}/")
      string(LENGTH "${folder}" length)
      if(length GREATER best_length)
        set(best ${name})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The sources of one layer: everything under its folder but the folders of other layers.
function(_vellumo_layer_files root name layer_folders layer_names out)
  list(FIND layer_names ${name} index)
  list(GET layer_folders ${index} folder)
  set(patterns)
  foreach(pattern IN LISTS _VELLUMO_LAYER_SOURCES)
    list(APPEND patterns ${root}/${folder}/${pattern})
  endforeach()
  # A file added or removed makes the configure run again.
  file(GLOB_RECURSE candidates LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE ${root} ${patterns})
  set(files)
  foreach(file IN LISTS candidates)
    get_filename_component(dir ${file} DIRECTORY)
    _vellumo_layer_owner("${dir}" "${layer_folders}" "${layer_names}" owner)
    if(owner STREQUAL name)
      list(APPEND files ${file})
    endif()
  endforeach()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Checks the #include "..." lines of files (relative to root) of layer name,
# which may include from its own folder and the layers in allowed. Each wrong
# one becomes a line of the list out: file, line, the include and the folder.
function(_vellumo_check_includes root name files allowed layer_folders layer_names out)
  set(problems)
  foreach(file IN LISTS files)
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    if(NOT includes)
      continue()
    endif()
    get_filename_component(file_dir ${root}/${file} DIRECTORY)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      # Found the way the compiler looks for a quoted include: beside the file
      # first, then from the root. Anything found elsewhere is not the tree's.
      if(EXISTS ${file_dir}/${included})
        set(found ${file_dir}/${included})
      elseif(EXISTS ${root}/${included})
        set(found ${root}/${included})
      else()
        continue()
      endif()
      cmake_path(NORMAL_PATH found)
      cmake_path(RELATIVE_PATH found BASE_DIRECTORY ${root} OUTPUT_VARIABLE relative)
      if(relative MATCHES "^\\.\\./")
        continue()
      endif()
      get_filename_component(dir ${relative} DIRECTORY)
      _vellumo_layer_owner("${dir}" "${layer_folders}" "${layer_names}" owner)
      if(owner STREQUAL name OR (owner AND owner IN_LIST allowed))
        continue()
      endif()
      if(owner)
        list(FIND layer_names ${owner} index)
        list(GET layer_folders ${index} owner_folder)
        set(whose "${owner_folder}/ (${owner})")
      else()
        set(whose "${dir}/, which is no library's folder")
      endif()
      # The line number, counted only for a line that is reported.
      file(READ ${root}/${file} text)
      string(FIND "\n${text}" "\n${line}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX REPLACE "[^\n]" "" newlines "${before}")
      string(LENGTH "${newlines}" number)
      math(EXPR number "${number} + 1")
      list(APPEND problems "${file}:${number}: #include \"${included}\": ${name} may not include from ${whose}")
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# SEND_ERROR at configure time, so that every layer's lines are reported.
function(_vellumo_report_includes severity problems allowed)
  list(JOIN problems "\n  " listed)
  if(allowed)
    list(JOIN allowed ", " may)
  else()
    set(may "nothing but its own folder")
  endif()
  message(${severity} "A library includes from a folder its layer does not allow:\n  ${listed}\n"
    "(it may include from ${may}; see vellumo_layer() in its CMakeLists.txt)")
endfunction()

function(vellumo_check_layers)
  get_property(layer_names GLOBAL PROPERTY VELLUMO_LAYERS)
  set(layer_folders)
  foreach(name IN LISTS layer_names)
    get_property(folder GLOBAL PROPERTY VELLUMO_LAYER_FOLDER_${name})
    list(APPEND layer_folders "${folder}")
  endforeach()

  foreach(name IN LISTS layer_names)
    # What the layer may reach: its ALLOWED list and, through it, theirs.
    get_property(pending GLOBAL PROPERTY VELLUMO_LAYER_ALLOWED_${name})
    set(allowed)
    while(pending)
      list(POP_FRONT pending next)
      if(next IN_LIST allowed)
        continue()
      endif()
      if(NOT next IN_LIST layer_names)
        message(FATAL_ERROR "vellumo_layer(${name}): ALLOWED names ${next}, which is no layer declared with vellumo_layer()")
      endif()
      list(APPEND allowed ${next})
      get_property(more GLOBAL PROPERTY VELLUMO_LAYER_ALLOWED_${next})
      list(APPEND pending ${more})
    endwhile()
    if(name IN_LIST allowed)
      message(FATAL_ERROR "vellumo_layer(${name}): its ALLOWED list leads back to itself")
    endif()

    # A layer linked is a layer used: the link line may not go past the list.
    get_target_property(linked ${name} LINK_LIBRARIES)
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS linked interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
      if(library IN_LIST layer_names AND NOT library IN_LIST allowed)
        message(FATAL_ERROR "A library links a layer that its own does not allow:\n"
          "  ${name} links ${library}, which its vellumo_layer() ALLOWED list does not reach")
      endif()
    endforeach()

    _vellumo_layer_files(${CMAKE_SOURCE_DIR} ${name} "${layer_folders}" "${layer_names}" files)
    _vellumo_check_includes(${CMAKE_SOURCE_DIR} ${name} "${files}" "${allowed}" "${layer_folders}" "${layer_names}"
      problems)
    if(problems)
      _vellumo_report_includes(SEND_ERROR "${problems}" "${allowed}")
    endif()

    # The same check as a build step, run again when one of the files changes.
    list(FIND layer_names ${name} index)
    list(GET layer_folders ${index} folder)
    list(TRANSFORM files PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE watched)
    set(config ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
    file(CONFIGURE OUTPUT ${config} CONTENT [[
set(root "@CMAKE_SOURCE_DIR@")
set(name "@name@")
set(files "@files@")
set(allowed "@allowed@")
set(layer_folders "@layer_folders@")
set(layer_names "@layer_names@")
]] @ONLY)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DVELLUMO_LAYER_CONFIG=${config} -P ${_VELLUMO_LAYERS_SCRIPT}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${watched} ${config} ${_VELLUMO_LAYERS_SCRIPT}
      COMMENT "Checking the includes of ${folder}/"
      VERBATIM)
    add_custom_target(${name}_layer_check DEPENDS ${stamp})
    add_dependencies(${name} ${name}_layer_check)
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND VELLUMO_LAYER_CONFIG)
  include(${VELLUMO_LAYER_CONFIG})
  _vellumo_check_includes(${root} ${name} "${files}" "${allowed}" "${layer_folders}" "${layer_names}" problems)
  if(problems)
    _vellumo_report_includes(FATAL_ERROR "${problems}" "${allowed}")
  endif()
endif()
