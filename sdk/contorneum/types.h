/* Plain types that cross the interface. Geometry in document space has v growing
 * upwards; view space is integer screen pixels with v growing downwards.
 */
#ifndef CONTORNEUM_TYPES_H
#define CONTORNEUM_TYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "contorneum/error_codes.h"

typedef struct RealPoint {
  float h, v;
} RealPoint;

typedef struct RealRect {
  float left, top, right, bottom;
} RealRect;

typedef struct ViewPoint {
  int32_t h, v;
} ViewPoint;

typedef struct ViewRect {
  int32_t left, top, right, bottom;
} ViewRect;

/* Opaque references handed out by the host; each is valid until the host
 * object it names is disposed of, and the plug-in never frees one itself. */
typedef struct PluginOpaque* PluginRef;
typedef struct MenuGroupOpaque* MenuGroupRef;
typedef struct MenuItemOpaque* MenuItemRef;
typedef struct NotifierOpaque* NotifierRef;
typedef struct ToolOpaque* ToolRef;
typedef struct AnnotatorOpaque* AnnotatorRef;
typedef struct DocumentViewOpaque* DocumentViewRef;
typedef struct AccessOpaque* AccessRef;
typedef struct AppContextOpaque* AppContextRef;
typedef struct ParamTypeOpaque* ParamTypeRef;
typedef struct ParamValueOpaque* ParamValueRef;
typedef struct DialogOpaque* DialogRef;
typedef struct ItemOpaque* ItemRef;
typedef struct IconOpaque* IconRef;
typedef struct ToolkitNotifierOpaque* ToolkitNotifierRef;

/* A relocatable host memory block, named by a 32-bit number so that lists of
 * handles are 32-bit records. 0 is no handle; live handles are positive. */
typedef int32_t MemHandle;

#endif
