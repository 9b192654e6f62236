// Small structural and numeric helpers shared by the analyses: fixed-step
// trapezoid integration, tolerant comparisons, lists of distinct values, trees
// with sibling chains, singly linked lists and a keyed double setter.
#include "store/store_internal.h"

#include <cmath>

namespace {

// The tolerance of a comparison near x: absolute within (-tolerance,
// tolerance), relative to x outside.
double ToleranceNear(double x, double tolerance)
{
    return -tolerance < x && x < tolerance ? std::fabs(tolerance) : std::fabs(x * tolerance);
}

// Relative (absolute near zero) tolerance of the end of a trapezoid range.
constexpr double RANGE_END_TOLERANCE = 1e-7;

} // namespace

double IntegrateTrapezoid(const IntegrationRange& range, IntegrandFn f, void* context)
{
    double a = range.lower;
    double b = range.upper;
    double h = range.step;
    if (a == b || !(h > 0.0))
        return 0.0;
    double sum = 0.0;
    for (double x = a; x + ToleranceNear(x, RANGE_END_TOLERANCE) < b;) {
        double xNext = x + h;
        if (xNext == x) // the step is lost against x: no further progress
            break;
        double fNext = f(xNext, context);
        sum += h * (f(x, context) + fNext) / 2.0;
        x = xNext;
    }
    return sum;
}

int IsWithinTolerance(double a, double b, double c)
{
    return b - c <= a && a <= b + c ? 1 : 0;
}

int CompareWithTolerance(double a, double b, double c)
{
    double d = ToleranceNear(a, c);
    if (b > a + d)
        return 1;
    if (b < a - d)
        return -1;
    return 0;
}

int AppendDistinctValue(double value, double tolerance, double* list)
{
    if (value == DBL_MAX)
        return 0;
    int count = 0;
    for (; list[count] != DBL_MAX; ++count) {
        double e = list[count];
        double d = ToleranceNear(e, tolerance);
        if (e - d <= value && value <= e + d)
            return 0;
    }
    list[count] = value;
    list[count + 1] = DBL_MAX;
    return count + 1;
}

void VisitTree(TreeNode* node, TreeNodeFn nodeFunction, TreeDataFn dataFunction)
{
    while (node != nullptr) {
        TreeNode* next = node->nextSibling;
        if (node->data != nullptr && dataFunction != nullptr)
            dataFunction(node->data);
        if (node->firstChild != nullptr)
            VisitTree(node->firstChild, nodeFunction, dataFunction);
        if (nodeFunction != nullptr)
            nodeFunction(node);
        node = next;
    }
}

TreeNode* InsertTreeNode(TreeNode* node, TreeNode* firstSibling, TreeNode* parent)
{
    node->parent = parent;
    if (firstSibling == nullptr)
        return node;
    TreeNode* last = firstSibling;
    while (last->nextSibling != nullptr)
        last = last->nextSibling;
    last->nextSibling = node;
    node->nextSibling = nullptr;
    node->previousSibling = last;
    TreeNode* first = last;
    while (first->previousSibling != nullptr)
        first = first->previousSibling;
    return first;
}

void AppendListNode(ListNode* node, ListNode* head)
{
    if (head == nullptr)
        return;
    ListNode* last = head;
    while (last->next != nullptr)
        last = last->next;
    last->next = node;
}

void SetItemDoubleVarByKey(int key, int* rows, Handle item, double value)
{
    int** table = SplitIntListRows(rows);
    if (table == nullptr)
        return;
    for (int** row = table; *row != nullptr; ++row) {
        if ((*row)[0] == key && (*row)[1] >= 0) {
            SetItemDoubleVar(value, (*row)[1], item);
            break;
        }
    }
    FreeBlock(table);
}
