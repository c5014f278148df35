# The symbol tests compare with golden PNG images, read through the PNG unit.
if(TARGET test_geomap_landmarks)
  zop_link_closure(test_geomap_landmarks platform/imagefiles)
endif()
