#pragma once
// The service items of a platform whose schema requires at least one.
#include <vector>

#include "nfse/nfse.h"

namespace nfse {

// The invoice's own service items; when it has none, one item made from the invoice's service and
// values (its description, quantity 1 at the value of the services, the list item, rate, base, ISS,
// deductions and discounts). An invoice issued with its totals only (the issuing program posts items
// only where the platform's row asks for them) still carries the item such a schema requires, and
// the platform receives the same totals either way.
std::vector<TItemServicoCollectionItem> ItensOuServicoDaNota(const TNFSe& nfse);

}  // namespace nfse
