#include "net/MatchTree.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quelvar {

namespace {

// How many leading bytes of the kLzssLookAhead-byte strings a and b are
// equal, and the sign of the first difference (a's byte minus b's, unsigned
// bytes; 0 when all are equal). Bytes before `from` are known to be equal.
// Eight bytes at a time, the differing byte taken from the words already
// read: this is the compressor's inner loop.
inline int32_t EqualLength(const uint8_t* a, const uint8_t* b, int32_t from, int& delta) {
  static_assert(std::endian::native == std::endian::little, "the words are read as little-endian byte strings");
  constexpr int32_t kWord = 8;
  int32_t i = from;
  for (; i + kWord <= kLzssLookAhead; i += kWord) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + i, kWord);
    std::memcpy(&y, b + i, kWord);
    if (x != y) {
      const int shift = std::countr_zero(x ^ y) & ~7;
      delta = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
      return i + shift / 8;
    }
  }
  for (; i < kLzssLookAhead; ++i) {
    if (a[i] != b[i]) {
      delta = a[i] - b[i];
      return i;
    }
  }
  delta = 0;
  return i;
}

}  // namespace

void MatchTree::InitMatchTree(int32_t rootPosition) {
  nodes_.fill(Node{});
  At(kRoot).child[kLarger] = static_cast<Link>(rootPosition);
  At(rootPosition).up = UpLink(kRoot, kLarger);
  order_.fill(Order{});
  LinkAfter(kNoNode, rootPosition);
  last_ = Neighbours{};
}

int32_t MatchTree::AddMatchString(int32_t newPosition, int32_t& matchPosition) {
  if (newPosition == kNoNode) {
    last_ = Neighbours{};
    return 0;
  }
  int32_t length = 0;
  if (AddNextToNeighbours(newPosition, matchPosition, length)) return length;
  return AddFromRoot(newPosition, matchPosition);
}

int32_t MatchTree::AddFromRoot(int32_t newPosition, int32_t& matchPosition) {
  return DescendFrom(kRoot, newPosition, kNoNode, 0, kNoNode, 0, matchPosition);
}

// A node met on a descent from the root is on the new string's path, and so
// are all of its ancestors; of the nodes on that path, those below and above
// the new string grow closer to it, and so no shorter in their equal length,
// the deeper they lie. Hence: the longest match is with the nearest node
// below or above, a tie goes to the deeper of the two, and a search may
// start at any node of the path once it knows the nearest nodes above it.
bool MatchTree::AddNextToNeighbours(int32_t newPosition, int32_t& matchPosition, int32_t& length) {
  if (last_.position != WrapWindowPosition(newPosition - 1)) return false;
  const uint8_t* newString = window_.StringAt(newPosition);

  if (last_.kind == Neighbours::kFull) {
    // The previous string equalled the one at `lower`; shifted, this one
    // equals the next unless the byte that came in differs.
    const int32_t same = WrapWindowPosition(last_.lower + 1);
    if (!InTree(same) || std::memcmp(newString, window_.StringAt(same), kLzssLookAhead) != 0) return false;
    length = TakeFullMatch(same, newPosition, matchPosition);
    return true;
  }

  // Shifted by one byte, the previous string's lower neighbour stays below
  // this string with one equal byte less (when at least one was equal).
  if (last_.kind != Neighbours::kBetween || last_.lower == kNoNode || last_.lowerLength < 1) return false;
  int32_t below = WrapWindowPosition(last_.lower + 1);
  int32_t belowLength = last_.lowerLength - 1;
  if (!InTree(below) || newString[belowLength] <= window_.StringAt(below)[belowLength]) return false;
  int32_t above = kNoNode;
  int32_t aboveLength = 0;
  if (last_.upper != kNoNode && last_.upperLength >= 1) {
    const int32_t candidate = WrapWindowPosition(last_.upper + 1);
    aboveLength = last_.upperLength - 1;
    if (InTree(candidate) && newString[aboveLength] < window_.StringAt(candidate)[aboveLength]) above = candidate;
  }

  if (AddByWalking(newPosition, below, belowLength, above, aboveLength, matchPosition, length)) return true;

  // Climb from `below`, where the walk got to, to the highest ancestor
  // still below the new string:
  // the new string's path leaves the path to `below` there. The ancestors
  // whose smaller side holds `below` are above it; the first of them that is
  // also above the new string ends the climb.
  int32_t start = below;
  int32_t startLength = belowLength;
  int32_t bound = kNoNode;
  int32_t boundLength = 0;
  for (Link up = At(below).up;; up = At(ParentOf(up)).up) {
    const int32_t parent = ParentOf(up);
    if (parent == kRoot) break;
    if (SideOf(up) == kLarger) continue;
    if (parent == above) {
      bound = above;
      boundLength = aboveLength;
      break;
    }
    int delta = 0;
    const int32_t equal = EqualLength(newString, window_.StringAt(parent), 0, delta);
    if (delta == 0) {
      length = TakeFullMatch(parent, newPosition, matchPosition);
      return true;
    }
    if (delta < 0) {
      bound = parent;
      boundLength = equal;
      break;
    }
    start = parent;
    startLength = equal;
  }
  length = DescendFrom(start, newPosition, start, startLength, bound, boundLength, matchPosition);
  return true;
}

bool MatchTree::AddByWalking(int32_t newPosition, int32_t& below, int32_t& belowLength, int32_t& above,
                             int32_t& aboveLength, int32_t& matchPosition, int32_t& length) {
  // Steps, each from both ends; the rarer longer walks are left to the climb.
  constexpr int kMaxWalk = 32;
  const uint8_t* newString = window_.StringAt(newPosition);
  // Every node between the two bounds starts with the bytes both share with the new string.
  const int32_t known = above == kNoNode ? 0 : std::min(belowLength, aboveLength);
  int32_t lower = below;
  int32_t lowerLength = belowLength;
  int32_t upper = above;
  int32_t upperLength = above == kNoNode ? 0 : aboveLength;
  // From both ends at once when both are known: the place is often near one
  // of them, and the two chains of loads overlap.
  for (int step = 0;; ++step) {
    const int32_t fromBelow = order_[static_cast<size_t>(lower)].next;
    if (fromBelow == upper) break;
    if (step == kMaxWalk) {
      below = lower;
      belowLength = lowerLength;
      above = upper;
      aboveLength = upperLength;
      return false;
    }
    int delta = 0;
    const int32_t equal = EqualLength(newString, window_.StringAt(fromBelow), known, delta);
    if (upper == kNoNode) {
      if (delta == 0) {
        length = TakeFullMatch(fromBelow, newPosition, matchPosition);
        return true;
      }
      if (delta < 0) {
        upper = fromBelow;
        upperLength = equal;
        break;
      }
      lower = fromBelow;
      lowerLength = equal;
      continue;
    }
    const int32_t fromAbove = order_[static_cast<size_t>(upper)].previous;
    int deltaAbove = 0;
    const int32_t equalAbove = EqualLength(newString, window_.StringAt(fromAbove), known, deltaAbove);
    if (delta == 0 || deltaAbove == 0) {
      length = TakeFullMatch(delta == 0 ? fromBelow : fromAbove, newPosition, matchPosition);
      return true;
    }
    if (delta < 0) {
      upper = fromBelow;
      upperLength = equal;
      break;
    }
    lower = fromBelow;
    lowerLength = equal;
    if (deltaAbove > 0) {
      lower = fromAbove;
      lowerLength = equalAbove;
      break;
    }
    upper = fromAbove;
    upperLength = equalAbove;
  }
  length = HangBetween(newPosition, lower, lowerLength, upper, upperLength, matchPosition);
  return true;
}

// Two nodes next to each other in the sorted order: one lies below the
// other, the lower one in the upper one's smaller subtree without a larger
// child, or the upper one in the lower one's larger subtree without a
// smaller child. A new string between them is met by both on its way down
// and hangs under the deeper.
int32_t MatchTree::HangBetween(int32_t newPosition, int32_t lower, int32_t lowerLength, int32_t upper,
                               int32_t upperLength, int32_t& matchPosition) {
  const bool underLower = lower != kNoNode && At(lower).child[kLarger] == kNoNode;
  const int32_t parent = underLower ? lower : upper;
  const int32_t side = underLower ? kLarger : kSmaller;
  int32_t best = 0;
  if (upper != kNoNode) {
    best = upperLength;
    matchPosition = upper;
  }
  if (lower != kNoNode && (lowerLength > best || (lowerLength == best && underLower))) {
    best = lowerLength;
    matchPosition = lower;
  }
  At(parent).child[static_cast<size_t>(side)] = static_cast<Link>(newPosition);
  At(newPosition) = Node{UpLink(parent, side), {}};
  LinkAfter(lower, newPosition);
  last_ = Neighbours{Neighbours::kBetween, newPosition, lower, upper, lowerLength, upperLength};
  return best;
}

int32_t MatchTree::DescendFrom(int32_t start, int32_t newPosition, int32_t lower, int32_t lowerLength, int32_t upper,
                               int32_t upperLength, int32_t& matchPosition) {
  // The nodes already known lie on the path, `upper` above `lower`; of equal
  // lengths the deeper one wins, as it would on the way down.
  int32_t best = 0;
  int32_t bestPosition = matchPosition;
  if (upper != kNoNode) {
    best = upperLength;
    bestPosition = upper;
  }
  if (lower != kNoNode && lowerLength >= best) {
    best = lowerLength;
    bestPosition = lower;
  }
  const uint8_t* newString = window_.StringAt(newPosition);
  int32_t parent = start;
  int32_t side = kLarger;  // the new string is above start (the root's top is its larger child)
  // The direction of each step is as good as random: the loop chooses by
  // arithmetic rather than by branches where it can.
  for (int32_t test = At(start).child[kLarger]; test != kNoNode; test = At(test).child[static_cast<size_t>(side)]) {
    // Every node between the two bounds starts with the bytes both share with the new string.
    int delta = 0;
    const int32_t equal = EqualLength(newString, window_.StringAt(test), std::min(lowerLength, upperLength), delta);
    if (equal >= kLzssLookAhead) return TakeFullMatch(test, newPosition, matchPosition);
    const bool longer = equal >= best;
    best = longer ? equal : best;
    bestPosition = longer ? test : bestPosition;
    side = delta >= 0 ? kLarger : kSmaller;
    lower = side == kLarger ? test : lower;
    lowerLength = side == kLarger ? equal : lowerLength;
    upper = side == kLarger ? upper : test;
    upperLength = side == kLarger ? upperLength : equal;
    parent = test;
  }
  At(parent).child[static_cast<size_t>(side)] = static_cast<Link>(newPosition);
  At(newPosition) = Node{UpLink(parent, side), {}};
  LinkAfter(lower, newPosition);
  matchPosition = bestPosition;
  last_ = Neighbours{Neighbours::kBetween, newPosition, lower, upper, lowerLength, upperLength};
  return best;
}

int32_t MatchTree::TakeFullMatch(int32_t test, int32_t newPosition, int32_t& matchPosition) {
  ReplaceMatchNode(test, newPosition);
  order_[static_cast<size_t>(newPosition)] = order_[static_cast<size_t>(test)];
  order_[order_[static_cast<size_t>(newPosition)].previous].next = static_cast<Link>(newPosition);
  order_[order_[static_cast<size_t>(newPosition)].next].previous = static_cast<Link>(newPosition);
  matchPosition = test;
  last_ = Neighbours{Neighbours::kFull, newPosition, test, kNoNode, 0, 0};
  return kLzssLookAhead;
}

void MatchTree::DeleteMatchString(int32_t position) {
  if (At(position).up == 0) return;
  Unlink(position);
  Unhang(position);
}

void MatchTree::Unhang(int32_t position) {
  const Node& node = At(position);
  if (node.child[kLarger] == kNoNode) {
    ContractMatchNode(position, node.child[kSmaller]);
  } else if (node.child[kSmaller] == kNoNode) {
    ContractMatchNode(position, node.child[kLarger]);
  } else {
    const int32_t predecessor = FindPredecessorNode(position);
    Unhang(predecessor);  // it has no larger child: one contraction
    ReplaceMatchNode(position, predecessor);
  }
}

void MatchTree::ContractMatchNode(int32_t oldNode, int32_t newNode) {
  const Link up = At(oldNode).up;
  At(ParentOf(up)).child[static_cast<size_t>(SideOf(up))] = static_cast<Link>(newNode);
  SetUp(newNode, up);
  At(oldNode).up = 0;
}

void MatchTree::ReplaceMatchNode(int32_t oldNode, int32_t newNode) {
  const Node old = At(oldNode);
  At(ParentOf(old.up)).child[static_cast<size_t>(SideOf(old.up))] = static_cast<Link>(newNode);
  At(newNode) = old;
  SetUp(old.child[kSmaller], UpLink(newNode, kSmaller));
  SetUp(old.child[kLarger], UpLink(newNode, kLarger));
  At(oldNode).up = 0;
}

int32_t MatchTree::FindPredecessorNode(int32_t node) const {
  int32_t next = At(node).child[kSmaller];
  while (At(next).child[kLarger] != kNoNode) next = At(next).child[kLarger];
  return next;
}

}  // namespace quelvar
