; Test programs for the picture as the beam draws it. The test loads this at
; 8000h (bank 2, which no model contends), sets the registers, and starts one
; entry point at a chosen T-state of the frame with interrupts off. Each
; program ends in DI / HALT, which writes nothing for the rest of the frame.

        org 8000h

; A (HL) <- A. The write cycle starts 4 T-states in, after the opcode fetch.
screen_write:
        ld (hl),a
        di
        halt

        org 8010h

; The border: OUT (C),A with BC = 00FEh. The I/O cycle starts 8 T-states in,
; after the two opcode fetches.
border_out:
        out (c),a
        di
        halt

        org 8020h

; 8x1 colour: eight colours from (DE) into the attribute at (HL), one store
; every 224 T-states (the line of the 48K and the Pentagon). The first store's
; write cycle starts 18 T-states in: LD C,8 (7), LD A,(DE) (7), the opcode
; fetch of LD (HL),A (4). The stores must fall where nothing is contended.
multicolour_224:
        ld c,8                  ; 7
mc224_line:
        ld a,(de)               ; 7
        ld (hl),a               ; 7, the write cycle at +4
        inc de                  ; 6
        ld b,14                 ; 7
mc224_wait:
        djnz mc224_wait         ; 13 x 14 - 5
        nop                     ; 4
        dec c                   ; 4
        jr nz,mc224_line        ; 12: 224 in all
        di
        halt

        org 8040h

; The same with a line of 228 T-states (the 128 and the +2A/+3).
multicolour_228:
        ld c,8                  ; 7
mc228_line:
        ld a,(de)               ; 7
        ld (hl),a               ; 7, the write cycle at +4
        inc de                  ; 6
        ld b,14                 ; 7
mc228_wait:
        djnz mc228_wait         ; 13 x 14 - 5
        nop                     ; 4
        nop                     ; 4
        dec c                   ; 4
        jr nz,mc228_line        ; 12: 228 in all
        di
        halt
