/* Result codes shared by the host and the plug-in.
 *
 * Every operation returns an ErrorCode: 0 is success. Nonzero values are either
 * host numbers (small negative integers) or four printable characters packed
 * with the first character in the most significant byte ('!sel' is 0x2173656C).
 */
#ifndef CONTORNEUM_ERROR_CODES_H
#define CONTORNEUM_ERROR_CODES_H

#include <stdint.h>

typedef int32_t ErrorCode;

/* Packs four characters, the first in the most significant byte. */
#define CONTORNEUM_FOUR_CHAR(a, b, c, d)                                       \
  ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
             ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

#ifdef __cplusplus
/* The same packing for a four-character literal: FourCharCode("!sel"). */
constexpr int32_t FourCharCode(const char (&text)[5]) {
  return CONTORNEUM_FOUR_CHAR(text[0], text[1], text[2], text[3]);
}
#endif

enum {
  kNoError = 0,

  /* Host numbers. */
  kOutOfMemoryError = -108,
  kOffsetOutsideArrayError = -190,
  kNoDeviceContextError = -50,

  /* Codes the plug-in sets. */
  kNoSelectionError = CONTORNEUM_FOUR_CHAR('!', 's', 'e', 'l'),
  kCannotSimplifyError = CONTORNEUM_FOUR_CHAR('!', 'P', 'T', 'S'),
  kColorListError = CONTORNEUM_FOUR_CHAR('!', 'C', 'O', 'L'),
  kOffscreenImageError = CONTORNEUM_FOUR_CHAR('!', 'P', 'X', 'L'),
  kIconMissingError = CONTORNEUM_FOUR_CHAR('!', 'i', 'c', 'o'),
  kVectorizeError = CONTORNEUM_FOUR_CHAR('!', 'V', 'E', 'C'),
  /* Colour extraction found fewer than two colours (a one-colour image). */
  kTooFewColorsError = CONTORNEUM_FOUR_CHAR('!', 'N', 'C', 'L'),
  kRasterBitsError = CONTORNEUM_FOUR_CHAR('R', 'B', 'I', 'T'),
  kRasterTypeError = CONTORNEUM_FOUR_CHAR('R', 'T', 'Y', 'P'),
  kMenuGroupError = CONTORNEUM_FOUR_CHAR('M', 'G', 'R', 'P'),
  kTooManySegmentsError = CONTORNEUM_FOUR_CHAR('S', 'E', 'G', 'M'),
  kUserCanceledError = CONTORNEUM_FOUR_CHAR('S', 'T', 'O', 'P'), /* never shown */
  kUnexpectedFailureError = CONTORNEUM_FOUR_CHAR('E', 'X', 'C', '!'),

  /* Codes the host sets. */
  kSuiteNotFoundError = CONTORNEUM_FOUR_CHAR('S', '!', 'F', 'd'),
  kBadParameterError = CONTORNEUM_FOUR_CHAR('P', 'R', 'M', '!'),
  kHandleLockedError = CONTORNEUM_FOUR_CHAR('L', 'C', 'K', '!'),
  kNotFoundError = CONTORNEUM_FOUR_CHAR('N', 'F', 'N', 'D'),
  kLayerLockedError = CONTORNEUM_FOUR_CHAR('N', 'E', 'S', 'S')
};

#endif
