// Base64 of the launcher parameter, the settings file and the login (the coding both programs share).
#pragma once

#include "platform/text/Base64.h"

namespace velto {

using platform::text::Base64Char;
using platform::text::Base64Decode;
using platform::text::Base64DecodedCapacity;
using platform::text::Base64DecodeText;
using platform::text::Base64EncodeBuffer;
using platform::text::Base64EncodeText;

}  // namespace velto
