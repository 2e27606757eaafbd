# wxWidgets as one target, vellumo_wx: its include path, its definitions
# (__WXGTK__, WXUSINGDLL, ...), its flags and its libraries reach only the
# targets that link it. A wx header included from a window-free library
# (vellumo_common, the Manager's core, the tools) then fails to build.
include_guard(GLOBAL)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS richtext html xml adv core base)

add_library(vellumo_wx INTERFACE)
target_include_directories(vellumo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vellumo_wx INTERFACE ${wxWidgets_DEFINITIONS}
  $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
separate_arguments(_vellumo_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
target_compile_options(vellumo_wx INTERFACE ${_vellumo_wx_flags})
target_link_libraries(vellumo_wx INTERFACE ${wxWidgets_LIBRARIES})
