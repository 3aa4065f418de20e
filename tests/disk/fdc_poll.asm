; A +3 program that drives the disk controller by polling its main status
; register, as disk loaders do, and leaves what it saw in memory for the
; test (fdc_poll_test.cpp) to check:
;   msrSeek     the status register just after a SEEK (drive 0 busy)
;   tries       SENSE INTERRUPT STATUS commands until the seek's interrupt
;   senseResult the two bytes that interrupt gave
;   msrAfter    the status register after it was sensed
;   msrSearch   the status register while READ DATA looks for its sector
;   sector      the 512 bytes read
;   polls       for each byte, how many status reads it waited (from the stack
;               down: 512 words, the low byte counting)
;   result1     READ DATA's result bytes
;   result2     the result of a READ DATA that stopped taking bytes
; and sets done to 0x55. Runs with interrupts off from 0x8000 (bank 2,
; never contended); the data loop's T-states are in the comments.

MSR     equ 0x2ffd
DATA    equ 0x3ffd

        org 0x8000

start:  di
        ld sp,stack
        ld bc,0x1ffd
        ld a,0x0c               ; motor on, ROM bits as the +3 runs them
        out (c),a

flush:  ld hl,cSense            ; take the drives' ready-change interrupts
        call sendCmd
        ld de,scratch
        call readResult
        ld a,(scratch)
        cp 0x80
        jr nz,flush

        ld hl,cSpecify
        call sendCmd
        ld hl,cSeek
        call sendCmd
        call pause
        ld bc,MSR
        in a,(c)
        ld (msrSeek),a

        ld hl,0
        ld (tries),hl
waitSeek:
        ld hl,(tries)
        inc hl
        ld (tries),hl
        ld hl,cSense
        call sendCmd
        ld de,senseResult
        call readResult
        ld a,(senseResult)
        cp 0x80
        jr z,waitSeek
        call pause
        ld bc,MSR
        in a,(c)
        ld (msrAfter),a

        ld hl,cRead1
        call sendCmd
        ld bc,MSR
        in a,(c)
        ld (msrSearch),a

        ld (savedSp),sp
        ld sp,pollsEnd
        ld hl,sector
        ld d,0
byte:   ld e,0                  ; 7
poll:   inc e                   ; 4
        in a,(c)                ; 12: its sign is bit 7, RQM
        jp p,poll               ; 10: 26 a poll
        and 0x20                ; 7
        jr z,dataDone           ; 7
        ld b,DATA / 256         ; 7
        ini                     ; 16
        ld b,MSR / 256          ; 7
        push de                 ; 11
        jp byte                 ; 10: 98 from a poll that finds a byte to the next poll
dataDone:
        ld sp,(savedSp)
        ld de,result1
        call readResult

        ld hl,cRead2            ; take 100 bytes, then stop
        call sendCmd
        ld bc,MSR
        ld e,100
slow:   in a,(c)
        jp p,slow
        ld b,DATA / 256
        in a,(c)
        ld b,MSR / 256
        dec e
        jr nz,slow
        call pause              ; far longer than a byte period
        ld de,result2
        call readResult

        ld a,0x55
        ld (done),a
idle:   jr idle

; Sends the command at HL (a count, then the bytes), each byte when the
; controller asks for one.
sendCmd:
        ld e,(hl)
        inc hl
sendNext:
        ld bc,MSR
sendWait:
        in a,(c)
        and 0xc0
        cp 0x80
        jr nz,sendWait
        ld b,DATA / 256
        ld a,(hl)
        inc hl
        out (c),a
        dec e
        jr nz,sendNext
        ret

; Reads result bytes to DE until the controller is neither busy nor offering.
readResult:
        ld bc,MSR
resultWait:
        in a,(c)
        bit 7,a
        jr z,resultIdle
        bit 6,a
        ret z                   ; it asks for a command: done
        ld b,DATA / 256
        in a,(c)
        ld (de),a
        inc de
        ld b,MSR / 256
        jr resultWait
resultIdle:
        bit 4,a
        jr nz,resultWait
        ret

pause:  push bc
        ld b,0
pauseLoop:
        djnz pauseLoop
        pop bc
        ret

cSense:   db 1, 0x08
cSpecify: db 3, 0x03, 0xaf, 0x03
cSeek:    db 3, 0x0f, 0x00, 2
cRead1:   db 9, 0x46, 0x00, 2, 0, 1, 2, 1, 0x2a, 0xff
cRead2:   db 9, 0x46, 0x00, 2, 0, 2, 2, 2, 0x2a, 0xff

        org 0x9000
done:        db 0
msrSeek:     db 0
msrAfter:    db 0
msrSearch:   db 0
tries:       dw 0
senseResult: ds 2
result1:     ds 8
result2:     ds 8
scratch:     ds 8
savedSp:     dw 0

        org 0x9800
stack:

        org 0xa000
sector:      ds 512
polls:       ds 1024
pollsEnd:
