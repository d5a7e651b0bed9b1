// Code generator: class definitions.
//
// A class definition compiles to one DefClass instruction that names a class template: the
// name, the number of fields the class adds, and per method its signature, its compiled
// body (a nested function of the enclosing code) and what kind of method it is. The static
// fields are cells in registers of the enclosing code, made before the class, which the
// method closures capture. Runtime attributes are built here once, as constant maps.
#include "wren/compiler/codegen.h"
#include "wren/runtime/lists.h"
#include "wren/runtime/strings.h"
#include "wren/runtime/table.h"

namespace wren {

namespace {

Value attributeValue(WrenVM* vm, const ast::Attribute& a) {
  using VK = ast::Attribute::ValueKind;
  switch (a.kind) {
    case VK::Null: return Value::null();
    case VK::True: return Value::trueValue();
    case VK::False: return Value::falseValue();
    case VK::Number: return Value::num(a.number);
    case VK::String: return stringValue(vm, a.text);
  }
  return Value::null();
}

}  // namespace

// {group or null: {key: [values in order]}}
Value CodeGen::attributeMap(const std::vector<ast::Attribute>& attributes) {
  Map* groups = newMap(vm_);
  vm_->compileRoots.push_back(groups);
  for (const ast::Attribute& a : attributes) {
    Value groupKey = a.hasGroup ? stringValue(vm_, a.group) : Value::null();
    TempRoot keepGroupKey(vm_, groupKey);
    Value group = mapGet(groups, groupKey);
    if (group.isUndefined()) {
      group = objectValue(newMap(vm_));
      TempRoot keep(vm_, group);
      mapSet(vm_, groups, groupKey, group);
    }
    Value key = stringValue(vm_, a.key);
    TempRoot keepKey(vm_, key);
    Value values = mapGet(as<Map>(group), key);
    if (values.isUndefined()) {
      values = objectValue(newList(vm_, 0));
      TempRoot keep(vm_, values);
      mapSet(vm_, as<Map>(group), key, values);
    }
    Value v = attributeValue(vm_, a);
    TempRoot keepValue(vm_, v);
    listAppend(vm_, as<List>(values), v);
  }
  return objectValue(groups);
}

void CodeGen::classStatement(ast::ClassStmt* s) {
  ast::ClassDecl* d = s->decl;
  int level = fn_->nextReg;
  bool local = d->target.kind == ast::VarKind::Local;
  int classReg = allocReg();
  for (ast::Local* field : d->staticFields) {
    int r = allocReg();
    emit(s->line, Op::LoadNull, {r});
    bindLocal(field, r, s->line);
  }
  int superReg = kNoRegister;
  if (d->superclass != nullptr) superReg = exprReg(d->superclass);

  ClassBuild build{};
  build.header.nameConst = static_cast<uint32_t>(stringConstant(d->name, nullptr));
  build.header.fieldCount = static_cast<uint32_t>(d->fields.size());
  build.header.isForeign = d->isForeign;
  build.header.selfAttributes = kNoConstant;
  build.header.methodAttributes = kNoConstant;
  if (!d->attributes.empty()) build.header.selfAttributes = static_cast<uint32_t>(constant(attributeMap(d->attributes), nullptr));
  if (d->hasMethodAttributes) {
    Map* methods = newMap(vm_);
    vm_->compileRoots.push_back(methods);
    for (const ast::MethodDecl& m : d->methods) {
      if (m.attributes.empty()) continue;
      std::string key = std::string(m.isForeign ? "foreign " : "") + (m.isStatic ? "static " : "") + m.fullName;
      Value k = stringValue(vm_, key);
      TempRoot keep(vm_, k);
      mapSet(vm_, methods, k, attributeMap(m.attributes));
    }
    build.header.methodAttributes = static_cast<uint32_t>(constant(objectValue(methods), nullptr));
  }

  for (const ast::MethodDecl& m : d->methods) {
    MethodTemplate t{};
    t.symbol = methodSymbol(vm_, m.fullName);
    t.field = static_cast<uint16_t>(m.shapeField);
    if (m.isStatic) t.flags |= kMethodStatic;
    if (m.isForeign) t.flags |= kMethodForeign;
    if (m.shape == ast::MethodDecl::Shape::FieldGetter) t.flags |= kMethodFieldGetter;
    if (m.shape == ast::MethodDecl::Shape::FieldSetter) t.flags |= kMethodFieldSetter;
    if (m.sig.kind == ast::SigKind::Initializer) {
      t.flags |= kMethodInitializer;
      ast::Signature ctor = m.sig;
      ctor.kind = ast::SigKind::Method;
      t.constructorSymbol = methodSymbol(vm_, ctor.text());
    }
    bool accessor = (t.flags & (kMethodFieldGetter | kMethodFieldSetter)) != 0;
    if (m.fn != nullptr && !accessor) {
      Proto* proto = function(m.fn, true);
      if (m.sig.kind == ast::SigKind::Initializer) proto->constructorLine = m.line;
      fn_->protos.push_back(proto);
      t.proto = static_cast<uint32_t>(fn_->protos.size() - 1);
    }
    build.methods.push_back(t);
  }
  fn_->classes.push_back(std::move(build));
  int templateIndex = static_cast<int>(fn_->classes.size() - 1);
  emit(s->line, Op::DefClass, {classReg, templateIndex, superReg});
  if (d->methods.size() > kMaxMethods) {
    error(lineToken(s->line), "A class may only define " + std::to_string(kMaxMethods) + " methods.");
  }
  // Foreign methods are bound one by one, each at its own line: a missing one is reported there.
  for (size_t i = 0; i < d->methods.size(); i++) {
    if (d->methods[i].isForeign) emit(d->methods[i].line, Op::BindForeign, {classReg, templateIndex, static_cast<int>(i)});
  }
  if (local) {
    freeTo(classReg + 1);
    bindLocal(d->target.local, classReg, s->line);
  } else {
    storeVar(d->target, classReg, s->line);
    freeTo(level);
  }
}

}  // namespace wren
