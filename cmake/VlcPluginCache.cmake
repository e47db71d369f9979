# cmake -DPLUGINS=DIR -DGENERATOR=vlc-cache-gen -P VlcPluginCache.cmake
# Writes libVLC's plugin cache (plugins.dat) into DIR when there is none, so
# that libvlc_new reads what the plugins offer from one file instead of
# opening every plugin. Debian's own package trigger keeps an existing cache
# current; a folder this build may not write into is left as it is.
if(EXISTS "${PLUGINS}/plugins.dat")
  return()
endif()
if(NOT EXISTS "${GENERATOR}")
  message(WARNING "${GENERATOR} is missing (Debian's libvlc-bin): libVLC opens every plugin at each start")
  return()
endif()
execute_process(COMMAND "${GENERATOR}" -f "${PLUGINS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${PLUGINS}/plugins.dat")
  message(WARNING "libVLC's plugin cache could not be written into ${PLUGINS}")
endif()
