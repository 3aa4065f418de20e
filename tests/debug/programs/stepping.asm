; Stepping and breakpoint rig for the debugger's tests. Loaded from address 0
; into a machine with no ROM: the low part stands in for the ROM's restarts.

        org $0000
        di
        jp start

        org $0010
rst10:  inc d                   ; RST $10: one instruction and back
        ret

        org $0038
int38:  push af                 ; IM 1: count the interrupts
        ld a,(intcount)
        inc a
        ld (intcount),a
        pop af
        ei
        ret

; Reads of code and data, all in contended memory.
        org $7000
f_code: nop
f_load: ld a,(f_data)
f_halt: halt
f_data: defb $5a

        org $8000
start:  ld sp,$ff00
        im 1
        ei
        ld d,0
        ld e,0
s_call: call short_sub
s_rst:  rst $10
        ld b,5
s_djnz: djnz s_djnz
        ld hl,$8000
        ld de,$c000
        ld bc,$0100
s_ldir: ldir
s_long: call long_sub           ; runs for frames: interrupts strike inside
s_after:
        nop
s_halt: halt
s_wake: jr s_wake

short_sub:
        inc e
        ret

long_sub:
        ld bc,3000
l_loop: dec bc
        ld a,b
        or c
        jr nz,l_loop
l_ret:  ret

intcount:
        defb 0

; Every breakpoint kind on a contended machine: the code sits in uncontended
; memory and reaches into the contended bank.
        org $9000
kinds:  ld hl,$5800
k_read: ld a,(hl)
k_write:
        ld (hl),a
k_out:  out ($fe),a
k_in:   in a,($fe)
k_end:  nop
        jr k_end

; The 128's banks: call $C000 with banks 0, 1 and 5 paged in.
        org $9100
banks:  ld bc,$7ffd
        xor a
        out (c),a
        call $c000
        ld a,1
        out (c),a
        call $c000
        ld a,5
        out (c),a
        call $c000
b_end:  jr b_end

; EI with an interrupt waiting: the instruction after it runs first.
        org $9200
ei_frame:
        nop                     ; started 8 T-states before the frame ends
        nop
ei_here:
        ei
ei_next:
        ld a,$55
ei_end: jr ei_end

; Hit counts: an endless copy of a 16-byte table, one byte a pass, with the
; passes counted in BC. Every pass runs the same bus cycles, in uncontended
; memory.
        org $9300
copy:   ld bc,0
        ld hl,copy_src
        ld de,copy_dst
c_loop: inc bc
c_read: ld a,(hl)
c_write:
        ld (de),a
        ld a,l
        inc a
        and $0f
        ld l,a
        ld e,a
        jp c_loop
c_end:

        org $9400
copy_src:
        defb 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16
        org $9500
copy_dst:
        defs 16
