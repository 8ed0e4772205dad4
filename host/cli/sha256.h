// SHA-256 (FIPS 180-4), for naming an input by its bytes: the record that a
// batch run keeps in each output and in its report.
#ifndef CONTORNEUM_HOST_CLI_SHA256_H
#define CONTORNEUM_HOST_CLI_SHA256_H

#include <cstdint>
#include <span>
#include <string>

namespace contorneum::host {

// The digest of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace contorneum::host

#endif
