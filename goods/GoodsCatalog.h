#pragma once

#include "GoodsSearch.h"
#include "Outcome.h"
#include "Shop.h"
#include "ShortCode.h"

#include <QString>

namespace tp::goods
{

// One goods item as the goods editor enters it. Texts are trimmed by the writers.
struct GoodsInput {
    QString categoryText; // the category combo's text: empty means no category chosen
    QString gcid;
    QString goodsid;
    QString goodsname;
    QString gjianma;
    QString barcode;
    QString unit;
    QString spec;
    double inprice = 0;
    double saleprice = 0;
    double costprice = 0;
    double saleprice3 = 0; // the lowest price the goods item may be sold at
    double integral = 0;
    double minnum = 0;
    double maxnum = 0;
    bool isstop = false;
    bool istjgoods = false;
    bool isingoods = true;
    QString gremark;
};

// The inputs a refusal puts the focus on.

// What an edit changes besides the columns.
struct GoodsEdit {
    QString goodsId;       // the id of the goods item edited
    bool changeId = false; // give it newId
    QString newId;
    bool writeCost = true; // write costprice (the cost field's write flag)
};

// The editor's input checks, in the order the form shows them: a category, an id, the
// lowest price not above the sale price, every number finite.
Outcome checkGoodsInput(const GoodsInput& in);

// True when a goods item has this name (the duplicate-name question of an add).
bool goodsNameExists(Shop& shop, const QString& name);

// Adds a goods item after the checks; an id already in use is refused with
// "此商品编号已存在！". costprice is written as given.
Outcome addGoods(Shop& shop, const GoodsInput& in);

// Saves an edit in one transaction: the columns (cost price only with writeCost) and, with
// changeId, the new id on the goods item, its document lines, hung-bill lines and
// promotions. A new id that another goods item holds is refused with "此商品编号已存在！";
// a refusal or a failure leaves every table as it was.
Outcome updateGoods(Shop& shop, const GoodsInput& in, const GoodsEdit& edit);

// The reason a goods item cannot be deleted ("此商品已使用，不能删除！" while a document
// line or a hung bill holds it), empty when it can.
QString goodsDeleteRefusal(Shop& shop, const QString& goodsId);
// Deletes a goods item with its promotions in one transaction, after the same check.
Outcome deleteGoods(Shop& shop, const QString& goodsId);

// The goods item with its category name `category` (no row when it or its category is gone).
Recordset goodsForEdit(Shop& shop, const QString& goodsId);
// The number of rows a list query answers.
int countRows(Shop& shop, const Statement& query);

// State filter of the goods list: 正常, 停用, 所有.
enum class GoodsState { Active = 0, Stopped = 1, All = 2 };

// The pattern of a category in the goods list: all categories ("%") without one, the id
// followed by "%" for a category with sub-categories, the id alone for a leaf; a backslash,
// "%" and "_" of the id are escaped with a backslash (ids are plain text). The list compares
// the id exactly or as a prefix (categoryCondition, CategorySubtree.h).
QString categoryPattern(const QString& categoryId, bool hasChildren);

// The goods list: goods of an existing category matching the pattern whose id, name,
// short code or barcode contains the text, in the state filter, each row with its
// category name `category`. No ORDER BY: the list's model orders it (key goodsid).
Statement goodsListQuery(const QString& findText, const QString& pattern, GoodsState state);
// The place of a goods item in a list query ordered by goods id (-1 when it is not in it).
int goodsRowInList(Shop& shop, const Statement& query, const QString& goodsId);
// The list of a category clicked in the tree: every goods item of the pattern, any state.
Statement categoryGoodsQuery(const QString& pattern);

// The tree's commands on the goods filed directly under one category.
enum class CategoryFlag { Special, NotSpecial, Stopped, NotStopped };
int setCategoryGoodsFlag(Shop& shop, const QString& categoryId, CategoryFlag flag);

// Bulk price change.
struct PriceChange {
    bool byCategory = false;
    QString categoryText; // the combo's text: empty means no category chosen
    QString categoryId;
    bool skipSpecial = true;
    bool skipStopped = true;
    double percent = 0; // P: price = price * P% + price
};
// Refuses no category ("请选择商品类别！") and P = 0 ("请填写调价范围！"); otherwise sets
// saleprice = round(saleprice * (1 + P/100), 1) on every goods item in scope in one
// statement, the category pattern bound as a value. Answers the rows changed in `changed`.
Outcome changePrices(Shop& shop, const PriceChange& change, int* changed = nullptr);

} // namespace tp::goods
