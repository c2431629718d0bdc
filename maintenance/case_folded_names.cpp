#include "maintenance/case_folded_names.h"

#include "maintenance/byte_text.h"

void CaseFoldedNames::add(std::string_view name) { folded_.insert(ascii_upper(name)); }

bool CaseFoldedNames::contains(std::string_view name) const { return folded_.count(ascii_upper(name)) != 0; }
