/* Every suite of the interface, for code that needs them all. */
#ifndef CONTORNEUM_SUITES_H
#define CONTORNEUM_SUITES_H

#include "contorneum/action_suite.h"
#include "contorneum/art_suites.h"
#include "contorneum/art_types.h"
#include "contorneum/colour_types.h"
#include "contorneum/geometry_suites.h"
#include "contorneum/lib_suite.h"
#include "contorneum/memory_suites.h"
#include "contorneum/message.h"
#include "contorneum/path_suites.h"
#include "contorneum/plugin_suites.h"
#include "contorneum/preference_suite.h"
#include "contorneum/raster_suites.h"
#include "contorneum/registration_suites.h"
#include "contorneum/suite_names.h"
#include "contorneum/toolkit_suites.h"
#include "contorneum/user_suites.h"

#endif
