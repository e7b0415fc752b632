#pragma once

// Replies of the service renewal: the packages offered for a vehicle, a paid order and the
// order history.

#include "DetailReply.h"

struct PackageItem : KZModel
{
    QString packageId;
    QString packageName;
    QString price; // yuan
    QString servicePeriodAmount;
    QString orderContractEndDate;

    static const FieldTable<PackageItem> &fields();
};

struct SellerItem : KZModel
{
    QString system;
    QString sellerId;

    static const FieldTable<SellerItem> &fields();
};

struct GetOrderPaymentPackageListDetail : KZModel
{
    QString payTarget;
    QString payTargetName;
    QList<SellerItem> sellerList;
    QList<PackageItem> packageList; // in the order they are offered

    static const FieldTable<GetOrderPaymentPackageListDetail> &fields();
};

struct GetOrderPaymentPackageList : DetailReply<GetOrderPaymentPackageList, GetOrderPaymentPackageListDetail> {};

// One order of the history.
struct OrderItem : KZModel
{
    QString orderId;
    QString createTime;
    QString paymentSystem;
    QString active;
    QString paymentStatus;
    QString payTarget;
    QString vehicleId;
    QString lpno;
    QString packageId;
    QString fee;
    QString goodsNo;
    QString goodsAmount;
    QString subject;
    QString process;
    QString trade_no;
    QString sellerEmail;
    QString buyerEmail;
    QString remark;

    static const FieldTable<OrderItem> &fields();
};

struct GetOrderPaymentListDetail : KZModel
{
    QList<OrderItem> orderList;

    static const FieldTable<GetOrderPaymentListDetail> &fields();
};

struct GetOrderPaymentList : DetailReply<GetOrderPaymentList, GetOrderPaymentListDetail> {};

// A paid order: the fields of an order of the history and the contract end after the renewal.
struct GetOrderPaymentInfoDetail : OrderItem
{
    QString serviceContractEndDate;

    static const FieldTable<GetOrderPaymentInfoDetail> &fields();
};

struct GetOrderPaymentInfo : DetailReply<GetOrderPaymentInfo, GetOrderPaymentInfoDetail> {};
