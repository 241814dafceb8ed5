/*
 * Checks that a new CVersionDoc starts with pattern and gradient tables already at full size but
 * holding only blank entries.
 */
#include "document/VersionDoc.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionDoc, StartsWithEmptyTables)
{
    const CVersionDoc doc;
    EXPECT_EQ(doc.Tables().m_archiveVersion, 2);
    EXPECT_EQ(doc.Tables().m_patternCount, 0);
    EXPECT_EQ(doc.Tables().m_gradientCount, 0);
    EXPECT_TRUE(doc.Tables().m_packedItems.empty());
    // The counts are 0 while the tables have 2048 slots, so size() does not tell how many are in
    // use.
    EXPECT_EQ(doc.Tables().m_patterns.size(), 2048u);
    EXPECT_EQ(doc.Tables().m_gradients.size(), 2048u);
    for (int i = 0; i < CVersionDoc::kTableSize; ++i) {
        EXPECT_TRUE(doc.Tables().m_patterns[size_t(i)].IsEmpty());
        EXPECT_TRUE(doc.Tables().m_patterns[size_t(i)].IsOwned());
        EXPECT_EQ(doc.Tables().m_patternHashes[size_t(i)], 0u);
        EXPECT_EQ(doc.Tables().m_gradients[size_t(i)].StopCount(), 0);
    }
}

} // namespace
