/*
 * Tests the ownership rules of Variant and of VariantCopy, VariantCopyInd and VariantClear: copies
 * get their own text and their own interface reference, references are kept as pointers or
 * followed, moves and detach empty the source, and each constructor sets the expected type tag.
 * Counted is an IUnknown whose count can be read after each step.
 */
#include <gtest/gtest.h>

#include "platform/com/com_object.h"
#include "platform/com/variant.h"

namespace {

using kv::com::Variant;

// Counts its references, to see what copies and clears do to them.
class Counted final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Release only counts down and never deletes, because the object lives on the stack; refs starts
  // at 1 for that owner.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, CopyDuplicatesTextAndReferences) {
  Counted object;
  Variant text(u"abc");
  // The cast picks the explicit VARIANT constructor, which runs VariantCopy and so allocates a
  // second text with the same characters.
  Variant copy(static_cast<const VARIANT&>(text));
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(kv::com::bstrView(copy.bstrVal), u"abc");
  {
    // The cast is needed because Variant's template constructor for any other pointer type is
    // deleted, and Counted* would match it.
    Variant unknown(static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.refs, 2u);
    Variant second = unknown;
    EXPECT_EQ(object.refs, 3u);
  }
  // Leaving the block destroys both variants, and each destructor's VariantClear releases one
  // reference, back to the owner's single count.
  EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, ClearEmptiesAndRefusesUnknownTypes) {
  Variant v(LONG{12});
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  VARIANT odd;
  VariantInit(&odd);
  // 0x2000 lies outside VT_TYPEMASK and VT_BYREF, so isValidVarType rejects it before anything is
  // freed.
  odd.vt = 0x2003;  // an array: not a type of this layer
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyKeepsAReferenceAndCopyIndFollowsIt) {
  LONG target = 7;
  Variant ref = Variant::byRef(VT_I4, &target);
  Variant same;
  // VariantCopy copies a VT_BYREF variant bit for bit, so both variants point at the same
  // `target`.
  ASSERT_EQ(VariantCopy(&same, &ref), S_OK);
  EXPECT_EQ(same.vt, VT_BYREF | VT_I4);
  EXPECT_EQ(same.plVal, &target);

  Variant value;
  // VariantCopyInd reads through the pointer, so `value` holds 7 itself and no longer depends on
  // `target`.
  ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, 7);
}

TEST(Variant, CopyIndCopiesTheTextBehindAReference) {
  // The variant refers to the caller's BSTR variable; VariantCopyInd must allocate its own text,
  // so freeing `text` afterwards leaves `value` intact.
  BSTR text = SysAllocString(u"by ref");
  Variant ref = Variant::byRef(VT_BSTR, &text);
  Variant value;
  ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_NE(value.bstrVal, text);
  EXPECT_EQ(kv::com::bstrView(value.bstrVal), u"by ref");
  SysFreeString(text);
}

TEST(Variant, CopyIndInPlaceAndThroughAVariantReference) {
  Variant inner(u"inner");
  Variant ref = Variant::byRef(VT_VARIANT, static_cast<VARIANT*>(&inner));
  // Source and destination are the same object: the inner text is copied before `ref` is
  // overwritten, and clearing a VT_BYREF variant frees nothing of `inner`.
  ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
  EXPECT_EQ(ref.vt, VT_BSTR);
  EXPECT_NE(ref.bstrVal, inner.bstrVal);
  EXPECT_EQ(kv::com::bstrView(ref.bstrVal), u"inner");

  // A reference to a reference is malformed.
  LONG n = 1;
  Variant first = Variant::byRef(VT_I4, &n);
  Variant second = Variant::byRef(VT_VARIANT, static_cast<VARIANT*>(&first));
  Variant out;
  // dereference refuses a VT_VARIANT reference whose target is itself a reference.
  EXPECT_EQ(VariantCopyInd(&out, &second), E_INVALIDARG);
}

TEST(Variant, WrapperConstructorsTagTheirTypes) {
  struct Case {
    Variant v;
    VARTYPE vt;
  } cases[] = {
      {Variant(LONG{5}), VT_I4},
      {Variant(SHORT{5}), VT_I2},
      {Variant(BYTE{5}), VT_UI1},
      {Variant(ULONG{5}), VT_UI4},
      {Variant(1.5f), VT_R4},
      {Variant(1.5), VT_R8},
      {Variant(true), VT_BOOL},
      {Variant(u"x"), VT_BSTR},
      {Variant::error(DISP_E_PARAMNOTFOUND), VT_ERROR},
      {Variant::null(), VT_NULL},
      {Variant::boolean(VARIANT_TRUE), VT_BOOL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.vt, c.vt);
  EXPECT_EQ(Variant(true).boolVal, VARIANT_TRUE);
  // VARIANT_TRUE is a SHORT, so overload resolution picks the SHORT constructor.
  EXPECT_EQ(Variant(VARIANT_TRUE).vt, VT_I2) << "a VARIANT_BOOL alone is a short";

  kv::com::Bstr text(u"owned");
  // The constructor copies the characters, so `copy` owns separate storage from `text`.
  Variant copy(text.get());
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.get());
  EXPECT_EQ(kv::com::bstrView(copy.bstrVal), u"owned");
}

TEST(Variant, MoveLeavesTheSourceEmpty) {
  Variant a(u"text");
  // The move constructor takes the bits and re-initializes the source, so only `b` frees the text.
  Variant b = std::move(a);
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_EQ(kv::com::bstrView(b.bstrVal), u"text");
  // After detach the caller owns the raw VARIANT and must clear it, which the last line does.
  VARIANT raw = b.detach();
  EXPECT_EQ(b.vt, VT_EMPTY);
  VariantClear(&raw);
}

}  // namespace
