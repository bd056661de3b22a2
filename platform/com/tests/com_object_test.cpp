/*
 * Exercises ComObject through Shape, which offers IShape over IDispatch together with a connection
 * point container and records its life in the global journal. The fixture clears the journal and
 * notes the module's object count, so each test can check that every object it made is gone. The
 * tests cover QueryInterface identity, a single FinalRelease and destruction even when the object
 * is touched while ending, a failed FinalConstruct, refused aggregation, concurrent reference
 * counting and the class factory's server lock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

namespace {

using kv::com::ComPtr;
using kv::com::thisModule;

constexpr IID IID_IShape = kv::com::guid("{5A0C2F1E-7B3D-4A8E-8C21-3F4E5D6A7B01}");
constexpr IID IID_IOther = kv::com::guid("{5A0C2F1E-7B3D-4A8E-8C21-3F4E5D6A7B02}");

class IShape : public IDispatch {
 public:
  static constexpr IID iid = IID_IShape;
  virtual HRESULT STDMETHODCALLTYPE Sides(LONG* count) = 0;

 protected:
  ~IShape() = default;
};

// Takes and drops a reference, as code handed `this` may do. Kept out of
// line: inlined, the compiler cannot see that the inner Release never ends
// the object and warns of a double delete.
[[gnu::noinline]] void touch(IUnknown* object) {
  object->AddRef();
  object->Release();
}

// What the objects of a test did, seen after they are gone.
struct Journal {
  int constructed = 0;
  int finalReleased = 0;
  int destroyed = 0;
  HRESULT constructResult = S_OK;
  bool touchInFinalRelease = false;
};
// Global so that Shape's hooks can write to it and the tests can read it after the object is
// destroyed; SetUp resets it before each test.
Journal journal;

class Shape final
    : public kv::com::ComObject<Shape, kv::com::DispatchImpl<Shape, IShape>, kv::com::ConnectionPointContainerImpl> {
 public:
  ~Shape() override { ++journal.destroyed; }
  // An empty member table; the tests reach IDispatch only through QueryInterface.
  static std::span<const kv::com::DispMember> dispatchMembers() { return {}; }
  HRESULT STDMETHODCALLTYPE Sides(LONG* count) override {
    *count = 3;
    return S_OK;
  }
  HRESULT FinalConstruct() {
    ++journal.constructed;
    return journal.constructResult;
  }
  void FinalRelease() {
    ++journal.finalReleased;
    if (journal.touchInFinalRelease) {
      // Handing `this` around while ending must not end it twice.
      touch(identity());
    }
  }
};

class ComObject : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = Journal{};
    objectsBefore = thisModule.objectCount();
  }
  long objectsBefore = 0;
};

TEST_F(ComObject, QueryInterfaceFollowsTheIdentityRules) {
  ComPtr<IShape> shape;
  ASSERT_EQ(Shape::create(nullptr, IID_IShape, shape.putVoid()), S_OK);

  ComPtr<IUnknown> viaShape, viaContainer;
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(shape->QueryInterface(IID_IUnknown, viaShape.putVoid()), S_OK);
  ASSERT_EQ(shape.as(container), S_OK);
  ASSERT_EQ(container->QueryInterface(IID_IUnknown, viaContainer.putVoid()), S_OK);
  // Both routes must return the same IUnknown pointer, which is how COM compares object identity.
  EXPECT_EQ(viaShape.get(), viaContainer.get());

  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(container->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
  // The test expects IDispatch at the same address as IShape, since IShape derives from IDispatch.
  EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(shape.get()));

  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(shape->QueryInterface(IID_IOther, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(shape->QueryInterface(IID_IShape, nullptr), E_POINTER);
}

TEST_F(ComObject, EndsOnceWhenTheLastReferenceGoes) {
  journal.touchInFinalRelease = true;
  IShape* raw = nullptr;
  ASSERT_EQ(Shape::create(nullptr, IID_IShape, reinterpret_cast<void**>(&raw)), S_OK);
  EXPECT_EQ(thisModule.objectCount(), objectsBefore + 1);
  // Create left one reference. AddRef makes it 2, and the two Releases bring it to 1 and then 0;
  // only the last one runs FinalRelease and the destructor.
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_EQ(journal.finalReleased, 1);
  EXPECT_EQ(journal.destroyed, 1);
  EXPECT_EQ(thisModule.objectCount(), objectsBefore);
}

TEST_F(ComObject, FailedFinalConstructGivesNoObject) {
  journal.constructResult = E_OUTOFMEMORY;
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Shape::create(nullptr, IID_IShape, &object), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(journal.finalReleased, 0) << "FinalRelease pairs only with a good FinalConstruct";
  // The half-made object is still destroyed once, and the module no longer counts it.
  EXPECT_EQ(journal.destroyed, 1);
  EXPECT_EQ(thisModule.objectCount(), objectsBefore);
}

TEST_F(ComObject, RefusesAggregationAndUnknownInterfaces) {
  ComPtr<IShape> outer;
  ASSERT_EQ(Shape::create(nullptr, IID_IShape, outer.putVoid()), S_OK);
  void* object = reinterpret_cast<void*>(1);
  // A non-null outer unknown asks for aggregation, which Shape refuses; a failed create must still
  // set the out pointer to null.
  EXPECT_EQ(Shape::create(outer.get(), IID_IShape, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Shape::create(nullptr, IID_IOther, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  outer.reset();
  // Two destructions: outer, plus exactly one Shape that one of the two refused creates built and
  // ended.
  EXPECT_EQ(journal.destroyed, 2);
  EXPECT_EQ(thisModule.objectCount(), objectsBefore);
}

TEST_F(ComObject, ConcurrentReferencesEndTheObjectOnce) {
  ComPtr<IShape> shape;
  ASSERT_EQ(Shape::create(nullptr, IID_IShape, shape.putVoid()), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread captures its own ComPtr copy and makes and drops 10000 more, so eight threads
    // race on the AddRef and Release of one count.
    threads.emplace_back([copy = shape] {
      for (int i = 0; i < 10000; ++i) ComPtr<IShape> again(copy);
    });
  }
  for (auto& t : threads) t.join();
  shape.reset();
  EXPECT_EQ(journal.destroyed, 1);
  EXPECT_EQ(thisModule.objectCount(), objectsBefore);
}

TEST_F(ComObject, FactoryCreatesAndLocksTheModule) {
  ComPtr<IClassFactory> factory;
  kv::com::ClassFactory* made = nullptr;
  ASSERT_EQ(kv::com::ClassFactory::createObject(&made, &Shape::create), S_OK);
  factory = ComPtr<IClassFactory>::attach(made);
  EXPECT_FALSE(thisModule.canUnload()) << "a factory is a live object";

  ComPtr<IShape> shape;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShape, shape.putVoid()), S_OK);
  LONG sides = 0;
  EXPECT_EQ(shape->Sides(&sides), S_OK);
  EXPECT_EQ(sides, 3);
  shape.reset();

  // The lock outlives the factory's release; the test then takes it away with thisModule.unlock.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  EXPECT_EQ(thisModule.objectCount(), objectsBefore);
  EXPECT_EQ(thisModule.lockCount(), 1);
  thisModule.unlock();
  thisModule.unlock();  // an unlock too many changes nothing
  EXPECT_EQ(thisModule.lockCount(), 0);
}

}  // namespace
