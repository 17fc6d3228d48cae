# How the program's libraries are laid out.
#
# A subsystem folder keeps its logic at the top (library tp_<folder>: links tp_core and Qt
# Core/Gui only) and its windows in ui/ (library tp_<folder>_ui: links the logic and the widget
# libraries). tp_check_logic_libraries() refuses a logic library that reaches Qt Widgets.

set_property(GLOBAL PROPERTY TP_LOGIC_LIBRARIES "")

# tp_logic_library(<name>) marks a library as logic: it must not link Widgets.
function(tp_logic_library name)
  set_property(GLOBAL APPEND PROPERTY TP_LOGIC_LIBRARIES ${name})
endfunction()

# tp_subsystem(<folder> [LOGIC_LIBS ...] [UI_LIBS ...]): tp_<folder> from the folder's top
# level and tp_<folder>_ui from its ui/ folder, each made once it holds a source file.
function(tp_subsystem folder)
  cmake_parse_arguments(S "" "" "LOGIC_LIBS;UI_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB logic_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.ui)
  set(logic tp_${folder})
  if(logic_sources)
    add_library(${logic} STATIC ${logic_sources})
    target_include_directories(${logic} PUBLIC ${dir})
    target_link_libraries(${logic} PUBLIC ${S_LOGIC_LIBS} tp_core Qt6::Core Qt6::Gui)
  else()
    add_library(${logic} INTERFACE)
    target_link_libraries(${logic} INTERFACE ${S_LOGIC_LIBS} tp_core)
  endif()
  tp_logic_library(${logic})
  if(ui_sources)
    add_library(${logic}_ui STATIC ${ui_sources})
    target_include_directories(${logic}_ui PUBLIC ${dir}/ui)
    target_link_libraries(${logic}_ui PUBLIC ${logic} ${S_UI_LIBS} tp_controls tp_platform tp_core Qt6::Widgets)
  endif()
endfunction()

# The libraries a target reaches through its link interface, itself included.
function(_tp_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    # $<LINK_ONLY:x> and similar wrappers still link x.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^\\$<" OR NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configure when a logic library links Qt Widgets, directly or through another library.
function(tp_check_logic_libraries)
  get_property(logic_libs GLOBAL PROPERTY TP_LOGIC_LIBRARIES)
  get_target_property(widgets Qt6::Widgets ALIASED_TARGET)
  if(NOT widgets)
    set(widgets Qt6::Widgets)
  endif()
  foreach(lib ${logic_libs})
    _tp_link_closure(${lib} closure)
    if(widgets IN_LIST closure OR Qt6::Widgets IN_LIST closure)
      message(FATAL_ERROR "${lib} is a logic library and must not link Qt Widgets: move the code that needs "
                          "widgets into the subsystem's ui/ folder.")
    endif()
  endforeach()
endfunction()
