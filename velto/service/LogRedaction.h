// Request bodies as they may appear in a log: the encoded form payload (a recoverable form of the
// operator's password) and the values of password keys are replaced by asterisks.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// "ENCODE=<payload>" becomes "ENCODE=***"; in other texts the value of every key "passwd", "pwd",
// "newpwd" or "password" (any case) up to the next "&", quote or end becomes "***".
std::string RedactRequestBody(std::string_view body);

}  // namespace velto
