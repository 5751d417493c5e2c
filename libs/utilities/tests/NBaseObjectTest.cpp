/*
 * Exercises the runtime class records: which record an object reports, how kinship is decided, and
 * how objects are made from a record. A record carries a name, a size, an optional factory and a
 * getter for the base class record, so records form a chain that ends at NBaseObject. IsKindOf
 * starts at the object's own record and follows the getters upwards, comparing record addresses.
 * The small classes here cover a record with a factory, one without, and no record at all.
 */
#include "libs/utilities/NBaseObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {
// No record of its own: reports NBaseObject's.
class Plain : public NBaseObject
{
public:
    ~Plain() override = default;
};

// A record with a factory, and a class below it with a record but no factory.
class Shape : public NBaseObject
{
    // Declares the record that the N_IMPLEMENT macro outside the class defines; the base named
    // there is the next link in the chain.
    N_DECLARE_CLASSINFO(Shape)
public:
    ~Shape() override = default;
    int value = 0;
};
// This form also supplies a factory, which default-constructs a Shape. The plain form used for
// Circle leaves createObject null.
N_IMPLEMENT_DYNCREATE(Shape, NBaseObject)

class Circle : public Shape
{
    N_DECLARE_CLASSINFO(Circle)
public:
    ~Circle() override = default;
};
N_IMPLEMENT_CLASSINFO(Circle, Shape)

// Below Circle without a record: reports Circle's.
class Ring : public Circle
{
public:
    ~Ring() override = default;
};

// A sibling of Shape, used to show that a shared root does not make two branches kin.
class Other : public NBaseObject
{
    N_DECLARE_CLASSINFO(Other)
public:
    ~Other() override = default;
};
N_IMPLEMENT_CLASSINFO(Other, NBaseObject)

class Validated : public NBaseObject
{
public:
    ~Validated() override = default;
    // The override has to be const, which is why the counter is mutable.
    void AssertValid() const override { ++checks; }
    mutable int checks = 0;
};

// Shows how many times a walk up the chain asks for the next record.
int g_baseGetterCalls = 0;
const NClassInfo* CountingBaseGetter()
{
    ++g_baseGetterCalls;
    return NBaseObject::GetThisClass();
}

NBaseObject* ThrowingFactory()
{
    throw std::runtime_error("no");
}
} // namespace

TEST(NBaseObject, RecordsDescribeTheirClass)
{
    const NClassInfo* base = NBaseObject::GetThisClass();
    EXPECT_EQ(base->className, "NBaseObject");
    EXPECT_EQ(base->objectSize, static_cast<int32_t>(sizeof(NBaseObject)));
    EXPECT_EQ(base->schema, 0xFFFFu);
    EXPECT_EQ(base->createObject, nullptr);
    // The null getter marks the top of the chain and is what ends an unsuccessful walk.
    EXPECT_EQ(base->getBaseClass, nullptr);

    const NClassInfo* circle = Circle::GetThisClass();
    EXPECT_EQ(circle->className, "Circle");
    EXPECT_EQ(circle->objectSize, static_cast<int32_t>(sizeof(Circle)));
    EXPECT_EQ(circle->schema, 0xFFFFu);
    EXPECT_EQ(circle->createObject, nullptr);
    ASSERT_NE(circle->getBaseClass, nullptr);
    EXPECT_EQ(circle->getBaseClass(), Shape::GetThisClass());
    EXPECT_EQ(Shape::GetThisClass()->getBaseClass(), base);
    EXPECT_EQ(Circle::GetThisClass(), circle); // one record per class
}

TEST(NBaseObject, ObjectsReportTheNearestDeclaredRecord)
{
    Plain plain;
    Shape shape;
    Circle circle;
    Ring ring;
    const NBaseObject* objects[] = {&plain, &shape, &circle, &ring};
    const NClassInfo* expected[] = {NBaseObject::GetThisClass(), Shape::GetThisClass(),
                                    Circle::GetThisClass(), Circle::GetThisClass()};
    for (size_t i = 0; i < std::size(objects); ++i) {
        EXPECT_EQ(objects[i]->GetClassInfo(), expected[i]) << i;
        // Holds even for the objects without a record of their own, since the record they inherit
        // leads to the root.
        EXPECT_TRUE(objects[i]->IsKindOf(NBaseObject::GetThisClass())) << i;
    }
}

TEST(NBaseObject, IsKindOfWalksUpwardsOnly)
{
    struct Row
    {
        const NBaseObject* object;
        const NClassInfo* target;
        bool expected;
    };
    Shape shape;
    Circle circle;
    Ring ring;
    Other other;
    const Row rows[] = {
        {&circle, Shape::GetThisClass(), true},
        {&ring, Shape::GetThisClass(), true},
        {&circle, Circle::GetThisClass(), true},
        {&shape, Circle::GetThisClass(), false},
        {&other, Shape::GetThisClass(), false},
        {&circle, Other::GetThisClass(), false},
        {&circle, nullptr, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].object->IsKindOf(rows[i].target), rows[i].expected) << i;
}

TEST(NBaseObject, IsDerivedFromComparesAddressesAndStopsWithoutBase)
{
    g_baseGetterCalls = 0;
    // The record is filled by hand as name, size, schema, factory and base getter, so the getter
    // can be the counting one.
    const NClassInfo record{"Counted", 8, 0xFFFF, nullptr, &CountingBaseGetter};
    EXPECT_TRUE(record.IsDerivedFrom(&record));
    // A record is compared with the target before its base is asked for, so a match on itself
    // needs no getter call; the match one level up needs one.
    EXPECT_EQ(g_baseGetterCalls, 0);
    EXPECT_TRUE(record.IsDerivedFrom(NBaseObject::GetThisClass()));
    EXPECT_EQ(g_baseGetterCalls, 1);

    // A record of the same name elsewhere is a different class.
    const NClassInfo lookalike{"NBaseObject", 8, 0xFFFF, nullptr, nullptr};
    EXPECT_FALSE(record.IsDerivedFrom(&lookalike));
    EXPECT_FALSE(NBaseObject::GetThisClass()->IsDerivedFrom(Shape::GetThisClass()));
}

TEST(NBaseObject, CreateObject)
{
    EXPECT_EQ(NClassInfo::CreateObject(nullptr), nullptr);
    EXPECT_EQ(NClassInfo::CreateObject(NBaseObject::GetThisClass()), nullptr);
    // The factory is not inherited: Shape can be created, but Circle must give null and not a mere
    // Shape.
    EXPECT_EQ(Circle::GetThisClass()->CreateObject(), nullptr);

    const NClassInfo throwing{"Throwing", 8, 0xFFFF, &ThrowingFactory, nullptr};
    // An exception from the factory must not escape; the caller sees null, as with a missing
    // factory.
    EXPECT_EQ(throwing.CreateObject(), nullptr);

    // Polymorphic copy: a new object of the source's class, then its own copy.
    Shape source;
    source.value = 42;
    const NBaseObject& ref = source;
    // The caller owns the new object, so it goes straight into a unique_ptr.
    std::unique_ptr<NBaseObject> made(NClassInfo::CreateObject(ref.GetClassInfo()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassInfo(), Shape::GetThisClass());
    auto* copy = dynamic_cast<Shape*>(made.get());
    ASSERT_NE(copy, nullptr);
    // The factory only default-constructs, so the value is still 0 and the 42 arrives with the
    // assignment.
    EXPECT_EQ(copy->value, 0);
    *copy = source;
    EXPECT_EQ(copy->value, 42);
}

TEST(NBaseObject, AssignmentChecksOnlyADifferentTarget)
{
    Validated a;
    Validated b;
    NBaseObject& target = a;
    target = b;
    // Assigning through the base reference validates the target and not the source.
    // Self-assignment returns without the check, so the count stays at 1 below.
    EXPECT_EQ(a.checks, 1);
    EXPECT_EQ(b.checks, 0);
    target = a;
    EXPECT_EQ(a.checks, 1);
}
