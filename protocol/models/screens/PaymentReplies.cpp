/*
 * Maps the payment replies onto their model classes: the packages and sellers on offer, the list
 * of orders, and the data of a single order. OrderItem is the shared piece, used as the element of
 * the order list and as the base of the single-order table. The tables are local statics, so
 * whichever is asked for first builds what it needs, and all later calls return the same object.
 */
#include "PaymentReplies.h"

#include "ModelRegistry.h"

const FieldTable<PackageItem> &PackageItem::fields()
{
    // Price and service period are kept as the text received, so nothing is rounded here. Convert
    // them before adding or comparing, since as strings "100" sorts before "20".
    static const FieldTable<PackageItem> table = FieldTable<PackageItem>()
        .text("packageId", &PackageItem::packageId)
        .text("packageName", &PackageItem::packageName)
        .text("price", &PackageItem::price)
        .text("servicePeriodAmount", &PackageItem::servicePeriodAmount)
        .text("orderContractEndDate", &PackageItem::orderContractEndDate);
    return table;
}

const FieldTable<SellerItem> &SellerItem::fields()
{
    static const FieldTable<SellerItem> table = FieldTable<SellerItem>()
        .text("system", &SellerItem::system)
        .text("sellerId", &SellerItem::sellerId);
    return table;
}

const FieldTable<GetOrderPaymentPackageListDetail> &GetOrderPaymentPackageListDetail::fields()
{
    using D = GetOrderPaymentPackageListDetail;
    // Sellers and packages are two independent lists beside the pay target; no entry of one refers
    // to the other by a key bound here.
    static const FieldTable<D> table = FieldTable<D>()
        .text("payTarget", &D::payTarget)
        .text("payTargetName", &D::payTargetName)
        .list<SellerItem>("sellerList", &D::sellerList)
        .list<PackageItem>("packageList", &D::packageList);
    return table;
}

const FieldTable<OrderItem> &OrderItem::fields()
{
    // These entries also reach GetOrderPaymentInfoDetail through `inherit`, so a key added or
    // renamed here changes the single-order reply too. "trade_no" is the one key written with an
    // underscore; respelling it like its neighbours would bind a different key.
    static const FieldTable<OrderItem> table = FieldTable<OrderItem>()
        .text("orderId", &OrderItem::orderId)
        .text("createTime", &OrderItem::createTime)
        .text("paymentSystem", &OrderItem::paymentSystem)
        .text("active", &OrderItem::active)
        .text("paymentStatus", &OrderItem::paymentStatus)
        .text("payTarget", &OrderItem::payTarget)
        .text("vehicleId", &OrderItem::vehicleId)
        .text("lpno", &OrderItem::lpno)
        .text("packageId", &OrderItem::packageId)
        .text("fee", &OrderItem::fee)
        .text("goodsNo", &OrderItem::goodsNo)
        .text("goodsAmount", &OrderItem::goodsAmount)
        .text("subject", &OrderItem::subject)
        .text("process", &OrderItem::process)
        .text("trade_no", &OrderItem::trade_no)
        .text("sellerEmail", &OrderItem::sellerEmail)
        .text("buyerEmail", &OrderItem::buyerEmail)
        .text("remark", &OrderItem::remark);
    return table;
}

const FieldTable<GetOrderPaymentListDetail> &GetOrderPaymentListDetail::fields()
{
    static const FieldTable<GetOrderPaymentListDetail> table = FieldTable<GetOrderPaymentListDetail>()
        .list<OrderItem>("orderList", &GetOrderPaymentListDetail::orderList);
    return table;
}

const FieldTable<GetOrderPaymentInfoDetail> &GetOrderPaymentInfoDetail::fields()
{
    using D = GetOrderPaymentInfoDetail;
    // Calling `OrderItem::fields()` inside this initializer makes sure the order table is complete
    // before it is taken over. Only the contract end date is added, so all other order data must
    // be bound in OrderItem.
    static const FieldTable<D> table = FieldTable<D>()
        .inherit(OrderItem::fields())
        .text("serviceContractEndDate", &D::serviceContractEndDate);
    return table;
}

VELMOR_REGISTER_MODEL(PackageItem)
VELMOR_REGISTER_MODEL(SellerItem)
VELMOR_REGISTER_MODEL(GetOrderPaymentPackageListDetail)
VELMOR_REGISTER_MODEL(GetOrderPaymentPackageList)
VELMOR_REGISTER_MODEL(OrderItem)
VELMOR_REGISTER_MODEL(GetOrderPaymentListDetail)
VELMOR_REGISTER_MODEL(GetOrderPaymentList)
VELMOR_REGISTER_MODEL(GetOrderPaymentInfoDetail)
VELMOR_REGISTER_MODEL(GetOrderPaymentInfo)
