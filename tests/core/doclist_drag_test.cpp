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
    void move(int row, ListEdge edge = ListEdge::None) { drag.MouseMove(list, host, row, edge); }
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

TEST(ListEdge, IsTheFifthOfTheListsOwnHeightAtEitherEnd) {
    const struct {
        int y, height;
        ListEdge edge;
    } cases[] = {
        {0, 150, ListEdge::Top},     {29, 150, ListEdge::Top},     {30, 150, ListEdge::None},
        {119, 150, ListEdge::None},  {120, 150, ListEdge::Bottom}, {149, 150, ListEdge::Bottom},
        {-5, 150, ListEdge::Top},    {400, 150, ListEdge::Bottom},  // dragged past the list
        {200, 1000, ListEdge::None},  // a tall list: its middle, wherever it sits on the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListEdgeAt(c.y, c.height), c.edge) << c.y << "/" << c.height;
}

TEST_F(Drag, ScrollsTheNextRowIntoViewNearTheListsEdges) {
    const struct {
        ListEdge edge;
        int target;
        std::vector<int> scrolled;
    } cases[] = {
        {ListEdge::Top, 3, {2}},    {ListEdge::Top, 1, {}},    {ListEdge::None, 3, {}},
        {ListEdge::Bottom, 3, {4}}, {ListEdge::Bottom, 6, {}}, {ListEdge::Bottom, 5, {6}},
    };
    for (const auto& c : cases) {
        SetUp();
        list.scrolledTo.clear();
        drag = DragReorder();
        press(c.target == 1 ? 2 : 1);
        move(c.target, c.edge);
        EXPECT_EQ(list.scrolledTo, c.scrolled) << static_cast<int>(c.edge) << " row " << c.target;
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
    for (int row : {1, 6, 2, 0, 4, 4, 5, 1})
        move(row, row % 3 == 0 ? ListEdge::Top : row % 3 == 1 ? ListEdge::Bottom : ListEdge::None);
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

TEST(MoveSelectedRow, MovesTheSelectedRowOnePlaceAndTheSelectionFollows) {
    const struct {
        int selected, step;
        Rows rows;
        int moved;
    } cases[] = {
        {2, -1, {"b", "a", "c"}, 1}, {2, 1, {"a", "c", "b"}, 3},
        {1, -1, {"a", "b", "c"}, 0},  // already first
        {3, 1, {"a", "b", "c"}, 0},   // already last
        {0, 1, {"a", "b", "c"}, 0},   // nothing selected
    };
    for (const auto& c : cases) {
        VectorDocumentList list;
        list.rows = {"a", "b", "c"};
        list.selected = c.selected;
        EXPECT_EQ(MoveSelectedRow(list, c.step), c.moved) << c.selected << " by " << c.step;
        EXPECT_EQ(list.rows, c.rows) << c.selected << " by " << c.step;
        EXPECT_EQ(list.selected, c.moved > 0 ? c.moved : c.selected);
        if (c.moved > 0) EXPECT_EQ(list.scrolledTo, std::vector<int>{c.moved});
    }
}

}  // namespace
}  // namespace quillon
