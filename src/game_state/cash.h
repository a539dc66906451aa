#pragma once
// Changing the stored cash balance. Every change of "cash" goes through here so that a
// balance near the limit of a 32-bit number stops at the limit instead of wrapping round.

namespace kb {

class Store;

// a + b, held within the range of a 32-bit signed number.
int saturating_add(int a, int b);

// Reads "cash", adds `amount` (which may be negative) and writes the sum back; returns the
// new balance. A store that refuses the write throws, and the balance stays as it was.
int add_cash(Store& store, int amount);

}  // namespace kb
