/* Talking to the user: progress and cancel, numbers as text, web pages, undo
 * texts. Length-prefixed texts have their length (0 to 255) in the first byte. */
#ifndef CONTORNEUM_USER_SUITES_H
#define CONTORNEUM_USER_SUITES_H

#include "contorneum/colour_types.h"
#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "AI User Suite" 4. */
typedef struct UserSuite {
  int32_t version;
  /* True once the user has asked to cancel the running operation. */
  bool (*Cancelled)(void);
  /* Shows text above the progress bar; the host copies it. */
  void (*SetProgressText)(const char* text);
  /* Shows current out of maximum. */
  void (*UpdateProgress)(int32_t current, int32_t maximum);
  void (*CloseProgress)(void);
  /* Reads a number from a length-prefixed text. */
  ErrorCode (*StringToValue)(const unsigned char* text, double* value);
  /* Writes value with the given number of decimals as a length-prefixed text
   * into a 256-byte buffer. */
  ErrorCode (*ValueToString)(double value, int16_t decimals, unsigned char* text);
  /* The host's colour picker, opened on initial: *confirmed tells whether the
   * user chose a colour (then in the caller's *chosen) or cancelled (then
   * *chosen is untouched). Returns once the picker is closed. */
  ErrorCode (*PickColor)(const PixelColor* initial, PixelColor* chosen, bool* confirmed);
} UserSuite;

/* "AI URL Suite" 1. */
typedef struct UrlSuite {
  int32_t version;
  /* True when the host can show a web page to the user. */
  bool (*IsBrowserAvailable)(void);
  ErrorCode (*OpenUrl)(const char* url);
} UrlSuite;

/* "AI Undo Suite" 3: texts of the host's Undo and Redo commands for the
 * transaction of the current message; the host copies them. */
typedef struct UndoSuite {
  int32_t version;
  ErrorCode (*SetUndoText)(const char* undoText, const char* redoText);
  /* Puts the document back as it was when the running transaction (the
   * message, or a palette procedure's application context) began: temporary
   * art made for a picture leaves no trace. kBadParameterError outside one. */
  ErrorCode (*UndoChanges)(void);
} UndoSuite;

#ifdef __cplusplus
}
#endif

#endif
