# vorda_folder_sources(): every .cpp of the calling folder goes to vorda_gui when its name starts
# with "frm" or "ui_" or the folder is ui/, and to vorda_core otherwise. Windows live in files whose
# names start with "frm" so a logic file can never pull in QtWidgets by accident; "ui_" files hold
# painter and printer code a folder keeps apart from its windows (QtGui, PrintSupport).
function(vorda_folder_sources)
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    foreach(_f IN LISTS _srcs)
        get_filename_component(_n ${_f} NAME)
        if(_n STREQUAL "main.cpp")
            continue()
        endif()
        if(_folder STREQUAL "ui" OR _n MATCHES "^(frm|ui_)")
            target_sources(vorda_gui PRIVATE ${_f})
        else()
            target_sources(vorda_core PRIVATE ${_f})
        endif()
    endforeach()
endfunction()
