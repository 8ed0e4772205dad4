/* "AS Lib Suite" 1: byte operations and formatted printing. */
#ifndef CONTORNEUM_LIB_SUITE_H
#define CONTORNEUM_LIB_SUITE_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LibSuite {
  int32_t version;
  void (*FillBytes)(void* destination, size_t count, uint8_t value);
  /* Copies count bytes; the two ranges may overlap. */
  void (*MoveBytes)(const void* source, void* destination, size_t count);
  /* printf-style formatting into buffer, always zero-terminated and cut to
   * capacity; returns the length that the whole text would have had. */
  int32_t (*FormatString)(char* buffer, size_t capacity, const char* format, ...);
} LibSuite;

#ifdef __cplusplus
}
#endif

#endif
