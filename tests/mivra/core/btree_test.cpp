/*
 * Checks BTree by walking its nodes directly. collect checks several things while gathering the
 * keys in order: each node's parent link, a key count of at most 31 and, below the root, at least
 * 15, and one depth for every leaf. checkedKeys then checks that the keys are sorted and that
 * there are tree.count of them. The tests cover the first root split, refused duplicates, random
 * insertions checked against std::set, and pointer keys freed with reclaimMemory.
 */
#include "mivra/core/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace mivra {
namespace {

using IntTree = BTree<int32_t, int32_t>;

// Walks the tree and checks every B-tree property; returns the keys in order.
void collect(const IntTree::Node* node, const IntTree::Node* parent, int depth, int& leafDepth,
             std::vector<int32_t>& keys, bool isRoot) {
    // A failing ASSERT here returns from collect only, not from the calling test.
    ASSERT_EQ(node->parent, parent);
    ASSERT_LE(node->numKeys, 31);
    if (!isRoot) {
        ASSERT_GE(node->numKeys, 15);
    }
    // Runs numKeys + 1 times: child i is visited before key i, which yields in-order keys, and the
    // last pass only descends.
    for (int i = 0; i <= node->numKeys; ++i) {
        if (!node->isLeaf) collect(node->children[i], node, depth + 1, leafDepth, keys, false);
        if (i < node->numKeys) keys.push_back(node->keyValues[i].key);
    }
    if (node->isLeaf) {
        // The first leaf reached fixes the depth that every later leaf must match.
        if (leafDepth < 0) leafDepth = depth;
        ASSERT_EQ(depth, leafDepth) << "every leaf at the same depth";
    }
}

std::vector<int32_t> checkedKeys(const IntTree& tree) {
    std::vector<int32_t> keys;
    int leafDepth = -1;
    // An empty tree has no root and yields no keys.
    if (tree.root) collect(tree.root, nullptr, 0, leafDepth, keys, true);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), tree.count);
    return keys;
}

TEST(BTree, ThirtyTwoIncreasingKeysSplitTheRootOnce) {
    IntTree tree;
    // The 32nd key overflows a 31-key leaf: keys 1..15 stay left, 16 moves up, and 17..32 go
    // right.
    for (int32_t k = 1; k <= 32; ++k) ASSERT_TRUE(tree.insert(k, k * 10));
    ASSERT_NE(tree.root, nullptr);
    EXPECT_FALSE(tree.root->isLeaf);
    ASSERT_EQ(tree.root->numKeys, 1);
    EXPECT_EQ(tree.root->keyValues[0].key, 16) << "the 16th smallest moved up";
    EXPECT_EQ(tree.root->children[0]->numKeys, 15);
    EXPECT_EQ(tree.root->children[1]->numKeys, 16);
    checkedKeys(tree);
}

TEST(BTree, APresentKeyIsNotInsertedAgain) {
    IntTree tree;
    EXPECT_TRUE(tree.insert(7, 1));
    EXPECT_FALSE(tree.insert(7, 2));
    EXPECT_EQ(tree.count, 1u);
    EXPECT_EQ(tree.findKeyValue(7)->value, 1) << "the first value stays";
}

TEST(BTree, RandomInsertionsKeepEveryPropertyAndFindEveryKey) {
    std::mt19937 random(7);
    for (int size : {0, 1, 31, 32, 500, 5000}) {
        IntTree tree;
        std::set<int32_t> inserted;
        for (int i = 0; i < size; ++i) {
            auto key = int32_t(random() % 20000);
            // Keys below 20000 repeat, so insert must report a duplicate exactly when the set
            // does.
            EXPECT_EQ(tree.insert(key, -key), inserted.insert(key).second);
        }
        std::vector<int32_t> keys = checkedKeys(tree);
        EXPECT_EQ(keys, std::vector<int32_t>(inserted.begin(), inserted.end()));
        // Stepping by 7 from -1 probes absent keys, including a negative one, as well as present
        // ones.
        for (int32_t key = -1; key <= 20000; key += 7) {
            IntTree::KeyValue* found = tree.findKeyValue(tree.root, key);
            if (inserted.count(key)) {
                ASSERT_NE(found, nullptr) << key;
                EXPECT_EQ(found->value, -key);
            } else {
                EXPECT_EQ(found, nullptr) << key;
            }
        }
    }
}

TEST(BTree, PointerKeysUseAddressOrderAndReclaimFreesEveryNode) {
    // Leak checking verifies that the explicit reclaim released every node of a deep tree.
    std::vector<char> storage(3000);
    BTree<const void*, int32_t> tree;
    for (size_t i = storage.size(); i-- > 0;) tree.insert(&storage[i], int32_t(i));
    EXPECT_EQ(tree.findKeyValue(&storage[1234])->value, 1234);
    // A two-level tree holds at most 31 + 32 * 31 = 1023 keys, so 3000 keys need a third level.
    EXPECT_FALSE(tree.root->children[0]->isLeaf) << "three levels";
    tree.root->reclaimMemory();
    tree.root = nullptr;
}

} // namespace
} // namespace mivra
