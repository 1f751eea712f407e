#pragma once
// SigISS: what other code (its tests) needs of the adapter's own layout.
#include <string>

#include "fiscal/datetime.h"

namespace nfse {
namespace sigiss {

// The date of a mail-header date text ("14 May 2024", "Tue, 14 May 2024"; a missing year is 1980, a
// missing month January, a missing day 1), or of "dd/mm/yyyy" and "yyyy-mm-dd"; the day it names, 0
// when it names none.
fiscal::TDateTime LerDataRfc822(const std::string& texto);

}  // namespace sigiss
}  // namespace nfse
