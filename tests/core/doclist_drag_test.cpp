#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist_fakes.h"

namespace quillon {
namespace {

using Rows = std::vector<std::string>;

struct Drag : ::testing::Test {
    VectorDocumentList list;
    test::PointerHost host;
    DragReorder drag;
    void SetUp() override { list.rows = {"1", "2", "3", "4", "5", "6"}; }
    // Press on a row: the list selects it, then reports the item click.
    void press(int row) {
        drag.MouseDown();
        list.Select(row);
        drag.ItemClick(list);
    }
    void move(int row, int screenY = 330) { drag.MouseMove(list, host, row, screenY); }
};

TEST_F(Drag, SlowDragOfTheFirstRowOverTheNextTwoMovesItToTheThird) {
    press(1);
    move(1);
    move(2);
    move(2);
    move(3);
    drag.MouseUp();
    EXPECT_EQ(list.rows, (Rows{"2", "3", "1", "4", "5", "6"}));
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(drag.sourceRow(), 3);
}

TEST_F(Drag, AJumpFromTheFirstRowToTheFifthExchangesOnlyThoseTwo) {
    press(1);
    move(5);
    EXPECT_EQ(list.rows, (Rows{"5", "2", "3", "4", "1", "6"}));
}

TEST_F(Drag, RowsWithTheSameTextAreNeverExchanged) {
    list.rows = {"same", "same", "other"};
    press(1);
    move(2);
    EXPECT_EQ(drag.sourceRow(), 1);
    EXPECT_EQ(list.scrolledTo, std::vector<int>{});
    move(3);
    EXPECT_EQ(list.rows, (Rows{"other", "same", "same"}));
}

TEST_F(Drag, NothingMovesWithoutAButtonOrOffTheRows) {
    list.Select(1);
    drag.ItemClick(list);
    move(4);  // no button held
    drag.MouseDown();
    move(0);  // the empty area below the last row
    EXPECT_EQ(list.rows, (Rows{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(Drag, ScrollsByTheCursorsHeightOnTheScreen) {
    const struct {
        int screenY;
        int target;
        std::vector<int> scrolled;
    } cases[] = {
        {300, 3, {2}}, {304, 1, {}}, {305, 3, {}},  {364, 3, {}},
        {365, 3, {4}}, {400, 6, {}}, {400, 5, {6}},
    };
    for (const auto& c : cases) {
        SetUp();
        list.scrolledTo.clear();
        drag = DragReorder();
        press(c.target == 1 ? 2 : 1);
        move(c.target, c.screenY);
        EXPECT_EQ(list.scrolledTo, c.scrolled) << c.screenY << " row " << c.target;
    }
}

TEST_F(Drag, TheDraggedRowSurvivesTheRelease) {
    press(2);
    move(3);
    drag.MouseUp();
    EXPECT_FALSE(drag.showsDragPointer());
    // Pressing over the empty area gives no item click; the last dragged row moves.
    drag.MouseDown();
    move(5);
    EXPECT_EQ(list.rows, (Rows{"1", "3", "5", "4", "2", "6"}));
}

TEST_F(Drag, MovesSetTheDefaultPointerUnlessTheHourglassShows) {
    host.pointerValue = pointer::kCustom;
    move(1);
    EXPECT_EQ(host.pointerValue, pointer::kDefault);
    host.pointerValue = pointer::kHourglass;
    move(1);
    EXPECT_EQ(host.pointerValue, pointer::kHourglass);
}

TEST_F(Drag, ADragNeverChangesTheSetOfRows) {
    press(3);
    for (int row : {1, 6, 2, 0, 4, 4, 5, 1}) move(row, 200 + 30 * row);
    Rows sorted = list.rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Rows{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(Drag, ARowRemovedAfterTheClickIsNotDragged) {
    press(6);
    list.Remove(6);
    move(2);
    EXPECT_EQ(list.rows, (Rows{"1", "2", "3", "4", "5"}));
}

}  // namespace
}  // namespace quillon
