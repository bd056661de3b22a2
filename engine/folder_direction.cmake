# Checks the one-way direction of the engine's folders: engine/data needs
# none of the others, engine/text and engine/synth never reach into
# engine/sapi (the SAPI side builds on them, not the other way round).
#   cmake -DENGINE_DIR=<source>/engine -P folder_direction.cmake
# Fails, naming every offending line, when a source file breaks a rule.
if(NOT ENGINE_DIR)
  message(FATAL_ERROR "folder_direction: ENGINE_DIR is not set")
endif()

# folder | folders its files may not include from
set(rules
  "data|engine/sapi engine/text engine/synth"
  "text|engine/sapi"
  "synth|engine/sapi")

set(broken "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  separate_arguments(forbidden)
  file(GLOB_RECURSE sources ${ENGINE_DIR}/${folder}/*.h ${ENGINE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/")
    foreach(line ${includes})
      foreach(prefix ${forbidden})
        if(line MATCHES "\"${prefix}/")
          file(RELATIVE_PATH shown ${ENGINE_DIR}/.. ${source})
          string(STRIP "${line}" line)
          string(APPEND broken "\n  ${shown}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "includes against the engine's folder direction:${broken}")
endif()
message(STATUS "folder_direction: the engine's folders include one way")
