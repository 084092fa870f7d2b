# The packing-list form: filter panel and report run, part of
# romaneio_packinglist. Headers are reached as <romaneio/form/...>.
target_sources(romaneio_packinglist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../include/romaneio/form/tf_romaneioproducaolinha.h
  ${CMAKE_CURRENT_LIST_DIR}/tf_romaneioproducaolinha.cpp
)
# The lookups' statements and the company check need Qt Core alone: they are
# the statements library's, which romaneio-server links too.
target_sources(romaneio_statements PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../include/romaneio/form/lookup_statements.h
  ${CMAKE_CURRENT_LIST_DIR}/lookup_statements.cpp
)
target_link_libraries(romaneio_packinglist PUBLIC romaneio_forms romaneio_lookup Qt6::Widgets Qt6::PrintSupport)
