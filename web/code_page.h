#pragma once
// The board's code pages (codepage/code_page.h), by the names the web pages use.
#include "codepage/code_page.h"

namespace web {

using codepage::CodePage;
using codepage::code_page_named;
using codepage::code_point;

}  // namespace web
