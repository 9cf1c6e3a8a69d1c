cmake_minimum_required(VERSION 3.25)
# Fails when a file of a room of SRC includes a header of a room below it in SRC/LAYERS (the rooms,
# bottom first), or when a room is missing from that list; and when a logic file (one that builds
# into vorda_core, see cmake/VordaSources.cmake) names a header of the window side: a header of
# QtWidgets, QtGui or QtPrintSupport in any spelling (<QWidget>, <QtWidgets/QWidget>, <QtGui>,
# <qpainter.h>, ...), or a window header (ui/..., frm*, ui_*). vorda_core does not link those
# modules, but their headers are on its include path through Qt's common folder, so the compiler
# alone would let <QtWidgets/QWidget> through. WINDOW_HEADERS lists the include folders of those
# modules, separated by "|", whose file names are the headers they offer.
get_filename_component(SRC ${SRC} ABSOLUTE)
file(STRINGS ${SRC}/LAYERS _lines REGEX "^[a-z]")
set(_rooms)
foreach(_l IN LISTS _lines)
    string(REGEX MATCH "^[a-z]+" _r "${_l}")
    list(APPEND _rooms ${_r})
endforeach()
file(GLOB _dirs LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
set(_bad)
foreach(_d IN LISTS _dirs)
    if(IS_DIRECTORY ${SRC}/${_d} AND NOT _d IN_LIST _rooms)
        list(APPEND _bad "room ${_d} is not in LAYERS")
    endif()
endforeach()

# The window modules by folder name, and every header name they offer, in lower case.
set(_window_modules qtwidgets qtgui qtprintsupport)
set(_window_names)
if(DEFINED WINDOW_HEADERS)
    string(REPLACE "|" ";" _window_dirs "${WINDOW_HEADERS}")
    foreach(_wd IN LISTS _window_dirs)
        file(GLOB _names RELATIVE ${_wd} ${_wd}/*)
        foreach(_n IN LISTS _names)
            string(TOLOWER "${_n}" _n)
            list(APPEND _window_names "${_n}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _window_names)
endif()

foreach(_room IN LISTS _rooms)
    list(FIND _rooms ${_room} _level)
    file(GLOB_RECURSE _files ${SRC}/${_room}/*.h ${SRC}/${_room}/*.cpp)
    foreach(_f IN LISTS _files)
        file(RELATIVE_PATH _rel ${SRC} ${_f})
        file(STRINGS ${_f} _incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
        foreach(_i IN LISTS _incs)
            string(REGEX MATCH "\"([a-z]+)/" _m "${_i}")
            set(_to ${CMAKE_MATCH_1})
            list(FIND _rooms ${_to} _tolevel)
            if(_tolevel GREATER _level)
                string(STRIP "${_i}" _i)
                list(APPEND _bad "${_rel}: ${_i} (${_room} is below ${_to})")
            endif()
        endforeach()

        # The window side: the ui room, files named frm*/ui_*, and main(), which the program
        # itself builds.
        get_filename_component(_name ${_f} NAME)
        if(_room STREQUAL "ui" OR _name MATCHES "^(frm|ui_)" OR _name STREQUAL "main.cpp")
            continue()
        endif()
        file(STRINGS ${_f} _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(_i IN LISTS _incs)
            string(REGEX MATCH "include[ \t]*[<\"]([^>\"]*)[>\"]" _m "${_i}")
            string(STRIP "${CMAKE_MATCH_1}" _path)
            string(TOLOWER "${_path}" _lower)
            string(REGEX REPLACE "/.*" "" _first "${_lower}")
            get_filename_component(_leaf "${_path}" NAME)
            set(_window FALSE)
            if(_first IN_LIST _window_modules)
                set(_window TRUE) # <QtWidgets/QWidget>, <QtGui>, <QtPrintSupport/QPrinter>
            elseif(NOT _lower MATCHES "/" AND _lower IN_LIST _window_names)
                set(_window TRUE) # <QWidget>, <QPainter>, <qcolor.h>
            elseif(_first STREQUAL "ui" AND _lower MATCHES "/")
                set(_window TRUE) # the shared widgets and GUI services
            elseif(_leaf MATCHES "^(frm|ui_)")
                set(_window TRUE) # a window's own header
            endif()
            if(_window)
                string(STRIP "${_i}" _i)
                list(APPEND _bad "${_rel}: ${_i} (a logic file names a window header)")
            endif()
        endforeach()
    endforeach()
endforeach()
if(_bad)
    list(SORT _bad)
    string(REPLACE ";" "\n  " _bad "${_bad}")
    message(FATAL_ERROR "includes against the order of src/LAYERS or the logic/window split:\n"
                        "  ${_bad}")
endif()
