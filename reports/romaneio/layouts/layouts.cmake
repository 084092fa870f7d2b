# The three packing-list layouts and their print-time handlers, part of
# romaneio_packinglist. Its public headers are reached as
# <romaneio/layouts/...>; the box lists and the layout builders are its own.
target_sources(romaneio_packinglist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../include/romaneio/layouts/filter_panel.h
  ${CMAKE_CURRENT_LIST_DIR}/../include/romaneio/layouts/packing_list_layouts.h
  ${CMAKE_CURRENT_LIST_DIR}/packing_list_layouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../include/romaneio/layouts/packing_list_run.h
  ${CMAKE_CURRENT_LIST_DIR}/packing_list_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_builders.h
  ${CMAKE_CURRENT_LIST_DIR}/layout_builders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/box_list.h
  ${CMAKE_CURRENT_LIST_DIR}/box_list.cpp
)
target_link_libraries(romaneio_packinglist PUBLIC romaneio_report)
