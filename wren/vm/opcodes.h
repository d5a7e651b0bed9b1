// The instruction set, in one table shared by the compiler, the interpreter and the
// disassembler. OPCODE(name, stack effect, operand bytes); operand bytes of -1 means the
// instruction has a variable-length operand (OP_CLOSURE). CALL and SUPER take a 16-bit
// method symbol (SUPER also a 16-bit constant holding the superclass), jumps a 16-bit
// offset, and the rest say in their comment what they read.
OPCODE(CONSTANT, 1, 2)          // u16 constant index
OPCODE(PUSH_NULL, 1, 0)
OPCODE(PUSH_FALSE, 1, 0)
OPCODE(PUSH_TRUE, 1, 0)
OPCODE(LOAD_LOCAL_0, 1, 0)
OPCODE(LOAD_LOCAL_1, 1, 0)
OPCODE(LOAD_LOCAL_2, 1, 0)
OPCODE(LOAD_LOCAL_3, 1, 0)
OPCODE(LOAD_LOCAL_4, 1, 0)
OPCODE(LOAD_LOCAL_5, 1, 0)
OPCODE(LOAD_LOCAL_6, 1, 0)
OPCODE(LOAD_LOCAL_7, 1, 0)
OPCODE(LOAD_LOCAL_8, 1, 0)
OPCODE(LOAD_LOCAL, 1, 1)        // u8 slot
OPCODE(STORE_LOCAL, 0, 1)       // u8 slot
OPCODE(LOAD_UPVALUE, 1, 1)      // u8 upvalue index
OPCODE(STORE_UPVALUE, 0, 1)     // u8 upvalue index
OPCODE(LOAD_MODULE_VAR, 1, 2)   // u16 variable index
OPCODE(STORE_MODULE_VAR, 0, 2)  // u16 variable index
OPCODE(LOAD_FIELD_THIS, 1, 1)   // u8 field index of the receiver in slot 0
OPCODE(STORE_FIELD_THIS, 0, 1)
OPCODE(LOAD_FIELD, 0, 1)        // u8 field index of the instance on the stack
OPCODE(STORE_FIELD, -1, 1)
OPCODE(POP, -1, 0)
OPCODE(CALL_0, 0, 2)
OPCODE(CALL_1, -1, 2)
OPCODE(CALL_2, -2, 2)
OPCODE(CALL_3, -3, 2)
OPCODE(CALL_4, -4, 2)
OPCODE(CALL_5, -5, 2)
OPCODE(CALL_6, -6, 2)
OPCODE(CALL_7, -7, 2)
OPCODE(CALL_8, -8, 2)
OPCODE(CALL_9, -9, 2)
OPCODE(CALL_10, -10, 2)
OPCODE(CALL_11, -11, 2)
OPCODE(CALL_12, -12, 2)
OPCODE(CALL_13, -13, 2)
OPCODE(CALL_14, -14, 2)
OPCODE(CALL_15, -15, 2)
OPCODE(CALL_16, -16, 2)
OPCODE(SUPER_0, 0, 4)
OPCODE(SUPER_1, -1, 4)
OPCODE(SUPER_2, -2, 4)
OPCODE(SUPER_3, -3, 4)
OPCODE(SUPER_4, -4, 4)
OPCODE(SUPER_5, -5, 4)
OPCODE(SUPER_6, -6, 4)
OPCODE(SUPER_7, -7, 4)
OPCODE(SUPER_8, -8, 4)
OPCODE(SUPER_9, -9, 4)
OPCODE(SUPER_10, -10, 4)
OPCODE(SUPER_11, -11, 4)
OPCODE(SUPER_12, -12, 4)
OPCODE(SUPER_13, -13, 4)
OPCODE(SUPER_14, -14, 4)
OPCODE(SUPER_15, -15, 4)
OPCODE(SUPER_16, -16, 4)
// Binary operators with a fast path for two numbers; otherwise a call of the operator's
// method, exactly as CALL_1 with the same u16 symbol operand would do.
OPCODE(ADD, -1, 2)
OPCODE(SUB, -1, 2)
OPCODE(MUL, -1, 2)
OPCODE(DIV, -1, 2)
OPCODE(LT, -1, 2)
OPCODE(GT, -1, 2)
OPCODE(LTE, -1, 2)
OPCODE(GTE, -1, 2)
OPCODE(EQ, -1, 2)
OPCODE(NEQ, -1, 2)
OPCODE(JUMP, 0, 2)              // u16 forward offset
OPCODE(LOOP, 0, 2)              // u16 backward offset
OPCODE(JUMP_IF, -1, 2)          // pops; jumps forward when falsy
OPCODE(AND, -1, 2)              // jumps (keeping the value) when falsy, else pops
OPCODE(OR, -1, 2)               // jumps (keeping the value) when truthy, else pops
OPCODE(CLOSE_UPVALUE, -1, 0)
OPCODE(RETURN, 0, 0)
OPCODE(CLOSURE, 1, -1)          // u16 function constant, then (isLocal, index) per upvalue
OPCODE(CONSTRUCT, 0, 0)         // replaces the class in slot 0 by a new instance
OPCODE(FOREIGN_CONSTRUCT, 0, 0) // likewise through the foreign allocator
OPCODE(CLASS, -1, 1)            // u8 field count; name and superclass on the stack
OPCODE(END_CLASS, -2, 0)        // attributes and class on the stack
OPCODE(FOREIGN_CLASS, -1, 0)
OPCODE(METHOD_INSTANCE, -2, 2)  // u16 method symbol; class and method body on the stack
OPCODE(METHOD_STATIC, -2, 2)
OPCODE(END_MODULE, 1, 0)
OPCODE(IMPORT_MODULE, 1, 2)     // u16 constant holding the module name
OPCODE(IMPORT_VARIABLE, 1, 2)   // u16 constant holding the variable name
OPCODE(END, 0, 0)
