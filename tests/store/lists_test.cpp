// The list, tree and tolerance helpers: fixed-step trapezoid integration,
// tolerant comparisons, distinct-value lists, trees with sibling chains, list
// append and the keyed double setter.
#include "store_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// An integrand that records its abscissas: f(x) = a + b x + c x^2.
struct Polynomial {
    double a, b, c;
    // Filled in call order and never cleared by the callback, so a test that checks the calls
    // needs a new Polynomial for each integration.
    std::vector<double> calls;
};

// The context must point to a Polynomial, because the cast is unchecked. The abscissa is recorded
// before the value is computed, so even a call whose value is zero leaves a trace.
double Evaluate(double x, void* context)
{
    auto* p = static_cast<Polynomial*>(context);
    p->calls.push_back(x);
    return p->a + p->b * x + p->c * x * x;
}

TEST(IntegrateTrapezoid, FixedStepsEndAtTheFirstGridPointAtOrBeyondTheBound)
{
    struct Case {
        IntegrationRange range;
        double a, b, c;
        double expected;
    };
    // The last five rows are ranges that yield no step at all: empty, reversed, zero step,
    // negative step, and a step too small to change x. In the last one 1e20 + 1.0 rounds back to
    // 1e20, so stepping would never reach the bound.
    const Case cases[] = {
        {{0.0, 1.0, 0.25}, 1, 0, 0, 1.0},
        {{0.0, 1.0, 0.3}, 1, 0, 0, 1.2},        // steps end at 1.2
        {{0.0, 2.0, 0.5}, 0, 1, 0, 2.0},        // exact for a line
        {{0.0, 1.0, 0.5}, 0, 0, 1, 0.375},      // 0.5 (0 + 0.25) / 2 + 0.5 (0.25 + 1) / 2
        {{-1.0, 1.0, 1.0}, 0, 0, 1, 1.0},       // 1 (1 + 0) / 2 + 1 (0 + 1) / 2
        {{0.0, 1.0 + 5e-8, 0.5}, 1, 0, 0, 1.0}, // 1 lies within 1e-7 of the bound: no third step
        {{0.0, 1.0 + 2e-7, 0.5}, 1, 0, 0, 1.5},
        {{2.0, 2.0, 0.5}, 1, 0, 0, 0.0},
        {{1.0, 0.0, 0.5}, 1, 0, 0, 0.0},
        {{0.0, 1.0, 0.0}, 1, 0, 0, 0.0},
        {{0.0, 1.0, -0.5}, 1, 0, 0, 0.0},
        {{1e20, 2e20, 1.0}, 1, 0, 0, 0.0},      // the step is lost against x
    };
    for (const Case& c : cases) {
        Polynomial f{c.a, c.b, c.c, {}};
        double result = IntegrateTrapezoid(c.range, Evaluate, &f);
        EXPECT_NEAR(result, c.expected, 1e-12)
            << "[" << c.range.lower << ", " << c.range.upper << "] step " << c.range.step;
        // An expected zero stands for "no step taken", so the integrand must not have been called.
        // A new row whose area cancels to zero over real steps would fail here.
        if (c.expected == 0.0) {
            EXPECT_TRUE(f.calls.empty());
        }
    }
}

TEST(IntegrateTrapezoid, EvaluatesTheRightEndOfEachStepFirst)
{
    Polynomial f{0, 1, 0, {}};
    IntegrateTrapezoid({0.0, 0.5, 0.25}, Evaluate, &f);
    // The inner point 0.25 appears twice, as the right end of the first step and the left end of
    // the second: values are not carried over between steps. Exact comparison works because these
    // multiples of 0.25 have exact binary forms.
    EXPECT_EQ(f.calls, (std::vector<double>{0.25, 0.0, 0.5, 0.25}));
}

TEST(Tolerance, WithinIsAbsoluteWithBoundsIncluded)
{
    EXPECT_EQ(IsWithinTolerance(1.0, 1.5, 0.5), 1);
    EXPECT_EQ(IsWithinTolerance(2.0, 1.5, 0.5), 1);
    EXPECT_EQ(IsWithinTolerance(0.99, 1.5, 0.5), 0);
    // The difference of 0.1 is only 1e-4 of the value, yet it exceeds 0.05: the tolerance is not
    // scaled by the size of the numbers.
    EXPECT_EQ(IsWithinTolerance(1000.1, 1000.0, 0.05), 0);
}

TEST(Tolerance, CompareIsRelativeAwayFromZeroAndAbsoluteNearIt)
{
    struct Case {
        double a, b, c;
        int expected;
    };
    // The sign tells where b lies relative to a: 1 when b is larger beyond the tolerance, -1 when
    // it is smaller. For a = 100 and c = 1e-6 the tolerance is 1e-4, so b = 100.001 gives 1.
    const Case cases[] = {
        {100.0, 100.0 + 5e-5, 1e-6, 0},   // tolerance 1e-4
        {100.0, 100.0 + 1e-3, 1e-6, 1},
        {100.0, 100.0 - 1e-3, 1e-6, -1},
        {-100.0, -100.0 - 5e-5, 1e-6, 0},
        {-100.0, -100.0 - 1e-3, 1e-6, -1},
        {0.0, 5e-7, 1e-6, 0},             // tolerance 1e-6
        {0.0, 2e-6, 1e-6, 1},
        {0.0, -2e-6, 1e-6, -1},
        {5e-7, 1.4e-6, 1e-6, 0},          // a inside (-c, c): still absolute
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithTolerance(c.a, c.b, c.c), c.expected) << c.a << " vs " << c.b;
}

TEST(DistinctValues, AppendsOnlyValuesNotYetPresentWithinTolerance)
{
    // DBL_MAX ends the list, and the elements after it start as 0.0, so each append has to write a
    // new end mark behind its value. The result is the new number of values, or 0 when nothing was
    // appended.
    double list[6] = {1.0, DBL_MAX};
    EXPECT_EQ(AppendDistinctValue(1.0000001, 1e-6, list), 0);
    EXPECT_EQ(list[0], 1.0);
    EXPECT_EQ(list[1], DBL_MAX);
    EXPECT_EQ(AppendDistinctValue(0.5, 1e-6, list), 2);
    EXPECT_EQ(list[1], 0.5);
    EXPECT_EQ(list[2], DBL_MAX);
    // The end mark itself cannot be stored as a value.
    EXPECT_EQ(AppendDistinctValue(DBL_MAX, 1e-6, list), 0);
    EXPECT_EQ(AppendDistinctValue(0.0, 1e-6, list), 3); // kept in the order appended
    EXPECT_EQ(list[2], 0.0);
    EXPECT_EQ(AppendDistinctValue(5e-7, 1e-6, list), 0); // near zero the tolerance is absolute
    EXPECT_EQ(AppendDistinctValue(2e-6, 1e-6, list), 4);
    EXPECT_EQ(list[4], DBL_MAX);

    // The smallest list that can take a value: one element for it and one for the end mark that
    // moves up.
    double empty[2] = {DBL_MAX};
    EXPECT_EQ(AppendDistinctValue(-3.0, 0.1, empty), 1);
    EXPECT_EQ(empty[0], -3.0);
    EXPECT_EQ(empty[1], DBL_MAX);
}

// A tree node of the tests: the shared fields first, then a label.
struct LabelledNode : TreeNode {
    std::string label;
};

// The visit callbacks receive no context, so they share this list; clear it before each visit
// whose order is checked.
std::vector<std::string> visited;

void RecordNode(TreeNode* node)
{
    visited.push_back(static_cast<LabelledNode*>(node)->label);
}

void RecordData(void* data)
{
    visited.push_back(std::string("data:") + static_cast<const char*>(data));
}

// Deletes through the derived type so that the label is destroyed too; the node must have been
// created with new as a LabelledNode.
void FreeNode(TreeNode* node)
{
    delete static_cast<LabelledNode*>(node);
}

TEST(Tree, InsertKeepsTheFirstChildAndVisitHandlesChildrenBeforeTheirNode)
{
    LabelledNode root{};
    root.label = "root";
    LabelledNode children[3]{};
    const char* labels[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        children[i].label = labels[i];
        // The result is the head of the sibling chain: the new node itself when the chain was
        // empty, otherwise the unchanged first child. It has to be stored back for the first
        // insertion to take effect.
        root.firstChild = InsertTreeNode(&children[i], root.firstChild, &root);
        EXPECT_EQ(root.firstChild, &children[0]);
        EXPECT_EQ(children[i].parent, &root);
    }
    EXPECT_EQ(children[0].nextSibling, &children[1]);
    EXPECT_EQ(children[2].previousSibling, &children[1]);
    EXPECT_EQ(children[2].nextSibling, nullptr);

    LabelledNode grandchild{};
    grandchild.label = "two.one";
    char data[] = "two";
    children[1].data = data;
    children[1].firstChild = InsertTreeNode(&grandchild, nullptr, &children[1]);

    visited.clear();
    // Starting at the first child covers its siblings but not the root. For "two" the data
    // callback comes first, then its child, then the node itself.
    VisitTree(root.firstChild, RecordNode, RecordData);
    EXPECT_EQ(visited, (std::vector<std::string>{"one", "data:two", "two.one", "two", "three"}));
    visited.clear();
    // A null node callback is skipped, and nodes without data do not reach the data callback, so
    // only "two" leaves an entry.
    VisitTree(&root, nullptr, RecordData);
    EXPECT_EQ(visited, (std::vector<std::string>{"data:two"}));
}

TEST(Tree, AVisitCanFreeAWholeTree)
{
    auto* root = new LabelledNode{};
    for (int i = 0; i < 3; ++i) {
        auto* child = new LabelledNode{};
        root->firstChild = InsertTreeNode(child, root->firstChild, root);
        for (int k = 0; k < 2; ++k) {
            auto* leaf = new LabelledNode{};
            child->firstChild = InsertTreeNode(leaf, child->firstChild, child);
        }
    }
    // Each node is gone once its callback returns, so the visit must have read the sibling link
    // before the call, and children must go before their parent.
    VisitTree(root, FreeNode, nullptr); // the leak checker sees anything left
}

TEST(List, AppendLinksAtTheEnd)
{
    ListNode nodes[3] = {};
    AppendListNode(&nodes[0], nullptr);
    EXPECT_EQ(nodes[0].next, nullptr);
    AppendListNode(&nodes[1], &nodes[0]);
    // The second argument is the head, not the tail: the append walks past nodes[1] to find the
    // end.
    AppendListNode(&nodes[2], &nodes[0]);
    EXPECT_EQ(nodes[0].next, &nodes[1]);
    EXPECT_EQ(nodes[1].next, &nodes[2]);
    EXPECT_EQ(nodes[2].next, nullptr);
}

using KeyedSetterTest = StoreTest;

TEST_F(KeyedSetterTest, TheFirstRowWithTheKeyAndAVariableNamesTheVariable)
{
    Create(IT_LOADING);
    Handle part = Create(IT_LOADPART);
    // Each row is a key followed by variables up to -1, and -99 ends the table. The row {7, -1}
    // names no variable, so key 7 goes on to the row with VRD_f2 and stops there, leaving VRD_f3
    // alone.
    int rows[] = {5, VRD_f1, -1, 7, -1, 7, VRD_f2, -1, -1, 7, VRD_f3, -1, -99};
    SetItemDoubleVarByKey(7, rows, part, 12.5);
    EXPECT_EQ(At<double>(part, VRD_f2), 12.5);
    EXPECT_EQ(At<double>(part, VRD_f1), DBL_MAX);
    EXPECT_EQ(At<double>(part, VRD_f3), DBL_MAX);
    SetItemDoubleVarByKey(5, rows, part, -1.0);
    EXPECT_EQ(At<double>(part, VRD_f1), -1.0);
    // No row has key 9, so the search runs to the end mark and writes nothing.
    SetItemDoubleVarByKey(9, rows, part, 3.0);
    EXPECT_EQ(At<double>(part, VRD_f3), DBL_MAX);
    SetItemDoubleVarByKey(7, nullptr, part, 3.0);
    EXPECT_EQ(At<double>(part, VRD_f2), 12.5);
}

} // namespace
